/* Conformance tree: the version entry point the platform's build adds to every MEX file (CMake's
 * matlab_add_mex adds this source for releases 9.1 and later). It tells the host the release a
 * module is built by and the interface version it targets: here the tree's release, R2018b
 * (0x2018B), and the interface word the blockset's modules declare. The form of this function is not
 * on a public reference page; the pair of unsigned words is this tree's choice. */
#ifdef DLL_EXPORT_SYM
DLL_EXPORT_SYM
#endif
void mexfilerequiredapiversion(unsigned int* built_by_rel, unsigned int* target_api_ver);

void mexfilerequiredapiversion(unsigned int* built_by_rel, unsigned int* target_api_ver) {
    *built_by_rel = 0x2018B;
    *target_api_ver = 0x07000000;
}
