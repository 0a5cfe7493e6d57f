/* How the host stand-in's headers mark what crosses the plug-in boundary. The stand-in's own: the
 * platform's headers have their own markings, and module sources never name these.
 *
 * SIMHOST_API marks a function the host runtime implements (on Windows exported by the runtime DLL
 * and imported by every module); SIMHOST_MODULE_EXPORT marks a module's entry point, the only
 * symbols a module exports. */
#ifndef SIMHOST_STANDIN_ABI_H
#define SIMHOST_STANDIN_ABI_H

#ifdef __cplusplus
#define SIMHOST_EXTERN_C extern "C"
#define SIMHOST_BEGIN_DECLS extern "C" {
#define SIMHOST_END_DECLS }
#else
#define SIMHOST_EXTERN_C
#define SIMHOST_BEGIN_DECLS
#define SIMHOST_END_DECLS
#endif

#if defined(_WIN32)
#ifdef SIMHOST_BUILDING_RUNTIME
#define SIMHOST_API __declspec(dllexport)
#else
#define SIMHOST_API __declspec(dllimport)
#endif
#define SIMHOST_MODULE_EXPORT SIMHOST_EXTERN_C __declspec(dllexport)
#else
#define SIMHOST_API __attribute__((visibility("default")))
#define SIMHOST_MODULE_EXPORT SIMHOST_EXTERN_C __attribute__((visibility("default")))
#endif

#endif
