#include "ChainIdentify.h"

#include "Session.h"

std::vector<unsigned> DecidedIrLengths(const ChainIdentity &chain)
{
    if (!chain.ir.decided)
        throw ChainFailure{"the instruction-register lengths are not decided: " + chain.ir.why};
    std::vector<unsigned> lengths;
    for (const IrDeviceFinding &device : chain.ir.devices)
        lengths.push_back(*device.irlen);
    return lengths;
}
