/* Export macro of the host stand-in library (libvireohost.so). */
#ifndef VIREO_HOST_API_H
#define VIREO_HOST_API_H

#if defined(_WIN32)
#define VIREOHOST_API __declspec(dllexport)
#else
#define VIREOHOST_API __attribute__((visibility("default")))
#endif

#endif
