#include "IdcodeDecoder.h"

bool DecodeIdcode(std::uint32_t word, std::string &fullBits, std::uint16_t &manufacturer,
                  std::string &manufacturerBits, std::uint16_t &partNumber, std::string &partNumberBits,
                  std::uint8_t &version, std::string &versionBits)
{
    const bool valid = (word & 1u) != 0;

    fullBits.clear();
    manufacturerBits.clear();
    partNumberBits.clear();
    versionBits.clear();
    manufacturer = 0;
    partNumber = 0;
    version = 0;

    for (int n = 31; n >= 0; --n) {
        const unsigned bit = (word >> n) & 1u;
        const char c = bit ? '1' : '0';
        fullBits += c;
        if (n >= 28) {
            version = static_cast<std::uint8_t>(version * 2 + bit);
            versionBits += c;
        } else if (n >= 12) {
            partNumber = static_cast<std::uint16_t>(partNumber * 2 + bit);
            partNumberBits += c;
        } else if (n >= 1) {
            manufacturer = static_cast<std::uint16_t>(manufacturer * 2 + bit);
            manufacturerBits += c;
        }
        if (n == 28 || n == 12 || n == 1)
            fullBits += ' ';
    }
    return valid;
}
