// Status codes of a failed navigation, as NavigateError reports them when no HTTP status came
// back (an HTTP error reports the status itself, 400..599).
#pragma once

#include "win/base.h"

#define INET_E_INVALID_URL ((HRESULT)0x800C0002L)
#define INET_E_CANNOT_CONNECT ((HRESULT)0x800C0004L)
#define INET_E_RESOURCE_NOT_FOUND ((HRESULT)0x800C0005L)  // the host name did not resolve
#define INET_E_OBJECT_NOT_FOUND ((HRESULT)0x800C0006L)    // a local file does not exist
#define INET_E_DOWNLOAD_FAILURE ((HRESULT)0x800C0008L)    // broken transfer, or over the size limit
#define INET_E_CONNECTION_TIMEOUT ((HRESULT)0x800C000BL)
#define INET_E_UNKNOWN_PROTOCOL ((HRESULT)0x800C000DL)  // a scheme other than http, https, file
#define INET_E_SECURITY_PROBLEM ((HRESULT)0x800C000EL)  // TLS failed (certificate, handshake)
#define INET_E_REDIRECT_FAILED ((HRESULT)0x800C0014L)   // too many redirects, or a bad Location
#ifndef E_ACCESSDENIED
#define E_ACCESSDENIED ((HRESULT)0x80070005L)  // a page or link asked for a file: URL
#endif
