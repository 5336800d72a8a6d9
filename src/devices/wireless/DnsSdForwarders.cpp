// The DNS-SD functions the app calls (Avahi's compatibility library), opening it on the first call
// (platform/LazyLibrary.h): the phone is looked for once the island is up.
#include "platform/LazyLibrary.h"

#include <dns_sd.h>

namespace {
constexpr const char* kDnsSd = "libdns_sd.so.1";
}  // namespace

extern "C" {

GLIMMET_FORWARD(kDnsSd, DNSServiceErrorType, DNSServiceRegister,
                (DNSServiceRef * sdRef, DNSServiceFlags flags, uint32_t interfaceIndex, const char* name,
                 const char* regtype, const char* domain, const char* host, uint16_t port, uint16_t txtLen,
                 const void* txtRecord, DNSServiceRegisterReply callBack, void* context),
                (sdRef, flags, interfaceIndex, name, regtype, domain, host, port, txtLen, txtRecord, callBack, context))
GLIMMET_FORWARD(kDnsSd, DNSServiceErrorType, DNSServiceBrowse,
                (DNSServiceRef * sdRef, DNSServiceFlags flags, uint32_t interfaceIndex, const char* regtype,
                 const char* domain, DNSServiceBrowseReply callBack, void* context),
                (sdRef, flags, interfaceIndex, regtype, domain, callBack, context))
GLIMMET_FORWARD(kDnsSd, int, DNSServiceRefSockFD, (DNSServiceRef sdRef), (sdRef))
GLIMMET_FORWARD(kDnsSd, DNSServiceErrorType, DNSServiceProcessResult, (DNSServiceRef sdRef), (sdRef))
GLIMMET_FORWARD(kDnsSd, void, DNSServiceRefDeallocate, (DNSServiceRef sdRef), (sdRef))

}  // extern "C"
