// The one door between the framework (and every block) and the host: the host's own headers, and
// the few things their documentation leaves to the module: the host's generic-service requests,
// and whether the host offers an optional service. Framework and block code include this header
// and no other host header.
//
// Built for the host stand-in (its simstruc.h marks itself), the requests and the services are the
// stand-in's. Built for the platform, they are what its documentation supports, as stated below
// where it does not settle a question.
#pragma once

// Framework and block units that are not a module source are level-2 code without an S-function
// name of their own (the name is the module's). A module defines both before any host header.
#ifndef S_FUNCTION_LEVEL
#define S_FUNCTION_LEVEL 2
#define ZORVA_LEVEL_FROM_SEAM 1
#endif

#include "simstruc.h"
#include "mex.h"

// A unit built for one host (the stand-in's build says so with ZORVA_HOST_STANDIN) must find that
// host's simstruc.h: a module built for the other host is refused here, naming the module.
#define ZORVA_SEAM_QUOTE_(x) #x
#define ZORVA_SEAM_QUOTE(x) ZORVA_SEAM_QUOTE_(x)
#ifdef S_FUNCTION_NAME
#define ZORVA_SEAM_UNIT ZORVA_SEAM_QUOTE(S_FUNCTION_NAME)
#else
#define ZORVA_SEAM_UNIT "a framework or block unit"
#endif
#if defined(SIMHOST_STANDIN) && !defined(ZORVA_HOST_STANDIN)
static_assert(false, ZORVA_SEAM_UNIT
              ": built for the platform, but simstruc.h is the host stand-in's (its include "
              "folder is on the path)");
#endif
#if !defined(SIMHOST_STANDIN) && defined(ZORVA_HOST_STANDIN)
static_assert(false, ZORVA_SEAM_UNIT
              ": built for the host stand-in, but simstruc.h is another host's (the "
              "stand-in's include folder must come first)");
#endif

#if defined(SIMHOST_STANDIN)
#include "simstruc_standin.h"
#endif

#include <cstdint>

namespace zorva {

// The optional host services a block asks about before it uses them.
enum class Service { Generic, RegisterDataType, SetDataTypeSize, SetDataTypeZero, DimensionInfo };

// The generic-service requests blocks make, by code (the codes and values are fixed).
inline constexpr int_T kParamsFixed = 122;   // value 1, no data: the parameters are marked not tunable
inline constexpr int_T kExplicitCalls = 88;  // value 0, no data: the block controls its subsystems explicitly
inline constexpr int_T kCallTiming = 94;     // value 0, four 32-bit words: the timing of a call-driven output

#if defined(SIMHOST_STANDIN)

// Whether the stand-in offers the service (the model's host settings decide).
inline bool hostOffers(SimStruct* S, Service s) {
    switch (s) {
        case Service::Generic:
            return ssHostOffers(S, SS_SERVICE_GENERIC) != 0;
        case Service::RegisterDataType:
            return ssHostOffers(S, SS_SERVICE_REGISTER_DATA_TYPE) != 0;
        case Service::SetDataTypeSize:
            return ssHostOffers(S, SS_SERVICE_SET_DATA_TYPE_SIZE) != 0;
        case Service::SetDataTypeZero:
            return ssHostOffers(S, SS_SERVICE_SET_DATA_TYPE_ZERO) != 0;
        case Service::DimensionInfo:
            return ssHostOffers(S, SS_SERVICE_DIMENSION_INFO) != 0;
    }
    return false;
}

// One request of the stand-in's generic service (the caller has asked whether it is offered). data
// is null or, for kCallTiming, four 32-bit words (copied). The result is the host's and ignored.
inline void hostRequest(SimStruct* S, int_T code, int_T value, const std::int32_t* data) {
    ssCallGenericFcn(S, code, value, data);
}

#else

// The platform: its documentation gives no way to ask whether an operation is offered, and states
// the data-type operations (ssRegisterDataType, ssSetDataTypeSize, ssSetDataTypeZero) and the
// dimension operations as available in mdlInitializeSizes of every S-function; each is taken as
// offered. The generic service: the documentation names no operation behind the request codes, so
// on the platform no request is made and generic requests count as not offered (blocks then
// declare the same ports, types and record; only the requests are missing).
inline bool hostOffers(SimStruct*, Service s) { return s != Service::Generic; }
inline void hostRequest(SimStruct*, int_T, int_T, const std::int32_t*) {}

#endif

}  // namespace zorva
