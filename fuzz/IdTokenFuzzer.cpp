// The identity token of a token answer: its subject is read from the base64url payload.
#include "FuzzInput.h"

#include <zq/vqapi/ApiClient.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    (void) zq::VQAPI::ApiClient::getSubjectFromIdToken (std::string (reinterpret_cast<const char*> (data), size));
    return 0;
}
