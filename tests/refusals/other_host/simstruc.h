/* Stands for another host's simstruc.h in the refusal tests: a header of that name that is not the
 * stand-in's (it declares only the structure). */
#ifndef OTHER_HOST_SIMSTRUC_H
#define OTHER_HOST_SIMSTRUC_H
typedef struct OtherHostSimStruct SimStruct;
#endif
