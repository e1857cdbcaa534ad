#include "config/SimConfig.h"

namespace zeqsim {

// "ZW4402D A" matches the console's start values (IR 5, IDCODE opcode 6).
// "ZW4402D B" is a small board: a Cortex-M debug port, an Artix-7 FPGA with a
// 32-bit user register, a scan buffer without IDCODE, and a Cyclone IV FPGA;
// its TRST is wired to upper pin 1.
const std::string_view DefaultSimConfigText = R"({
  "adapters": [
    {
      "name": "ZW4402D A",
      "location": 273,
      "chain": [
        { "ir_length": 5, "idcode": "0x12345679", "idcode_opcode": 6 }
      ]
    },
    {
      "name": "ZW4402D B",
      "location": 274,
      "trst": "upper1",
      "chain": [
        { "ir_length": 4, "idcode": "0x4BA00477", "idcode_opcode": "0b1110" },
        { "ir_length": 6, "idcode": "0x0362D093", "idcode_opcode": "0b001001",
          "registers": [ { "opcode": "0b000010", "length": 32, "capture": "last" } ] },
        { "ir_length": 8, "ir_capture": "0b10000001" },
        { "ir_length": 10, "idcode": "0x020F30DD", "idcode_opcode": "0b0000000110" }
      ]
    }
  ]
})";

std::vector<AdapterSpec> DefaultAdapters()
{
    return ParseSimConfig(DefaultSimConfigText).adapters;
}

} // namespace zeqsim
