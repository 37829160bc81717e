#include "openssl_owners.h"

#include <openssl/err.h>
#include <openssl/objects.h>

int nid_of(const char* oid)
{
    const int nid = OBJ_txt2nid(oid);
    return nid != NID_undef ? nid : OBJ_create(oid, nullptr, nullptr);
}

void report_openssl(api_error_cb* cb, const char* api, const char* subject)
{
    const unsigned long code = ERR_get_error();
    char text[256] = "";
    if (code != 0)
        ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    VX_REPORT(cb, api, code, "%s%s%s", subject ? subject : "", subject && *text ? ": " : "", text);
}
