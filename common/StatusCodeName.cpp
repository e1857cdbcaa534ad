#include "StatusCodeName.h"

#include "zeqjtag.h"

std::string_view StatusCodeName(std::uint32_t status)
{
    switch (status) {
#define ZEQ_STATUS_NAME_CASE(code, name) \
    case code:                           \
        return #name;
        ZEQ_STATUS_LIST(ZEQ_STATUS_NAME_CASE)
#undef ZEQ_STATUS_NAME_CASE
    }
    return {};
}
