// Bit texts through BitStringToBytes and back through BytesToBitString: the
// same bits come back, regrouped in eights from the right; and any buffer
// renders bit for bit, or is refused untouched.
#include "BitStringCodec.h"
#include "FuzzCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// bits[k] is scan bit k; the text shows the last bit leftmost, one blank
// between groups of eight counted from the right.
std::string Rendering(const std::string &bits)
{
    std::string reversed;
    for (std::size_t k = 0; k < bits.size(); ++k) {
        if (k != 0 && k % 8 == 0)
            reversed += ' ';
        reversed += bits[k];
    }
    return std::string(reversed.rbegin(), reversed.rend());
}

std::string BitsOf(const TByteArray &bytes, std::size_t count)
{
    std::string bits;
    for (std::size_t k = 0; k < count; ++k)
        bits += (bytes[k / 8] >> (k % 8)) & 1 ? '1' : '0';
    return bits;
}

void RoundTrip(std::string_view text)
{
    std::string bits; // scan bit k is the k-th bit character from the right
    bool valid = true;
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        if (*it == '0' || *it == '1')
            bits += *it;
        else if (*it != ' ')
            valid = false;
    }

    std::uint32_t count = 0xFFFFFFFFu;
    TByteArray bytes{0xAA, 0x55};
    const bool parsed = BitStringToBytes(text, count, bytes);
    if (!valid || bits.empty()) {
        FUZZ_CHECK(!parsed && count == 0 && bytes.empty());
        return;
    }
    FUZZ_CHECK(parsed);
    FUZZ_CHECK(static_cast<std::size_t>(count) == bits.size());
    FUZZ_CHECK(bytes.size() == (bits.size() + 7) / 8);
    FUZZ_CHECK(BitsOf(bytes, bits.size()) == bits);
    if (bits.size() % 8 != 0)
        FUZZ_CHECK((bytes.back() >> (bits.size() % 8)) == 0);

    TByteArray consumed = bytes;
    std::string text2 = "left over";
    FUZZ_CHECK(BytesToBitString(text2, count, consumed));
    FUZZ_CHECK(text2 == Rendering(bits));
    // Every bit was read, and the unused ones are zero: nothing is left.
    FUZZ_CHECK(std::all_of(consumed.begin(), consumed.end(), [](std::uint8_t b) { return b == 0; }));

    // The first half of the bits renders as those bits alone.
    const std::uint32_t half = count / 2;
    TByteArray partial = bytes;
    FUZZ_CHECK(BytesToBitString(text2, half, partial));
    FUZZ_CHECK(text2 == Rendering(bits.substr(0, static_cast<std::size_t>(half))));
}

// Any buffer with a bit count near its size in bits.
void Render(const TByteArray &buffer, std::uint32_t count)
{
    TByteArray copy = buffer;
    std::string text = "left over";
    const bool rendered = BytesToBitString(text, count, copy);
    if (buffer.empty() || count > 8 * buffer.size()) {
        FUZZ_CHECK(!rendered && text.empty() && copy == buffer);
        return;
    }
    FUZZ_CHECK(rendered);
    if (count == 0) {
        FUZZ_CHECK(text.empty() && copy == buffer);
        return;
    }
    FUZZ_CHECK(text == Rendering(BitsOf(buffer, static_cast<std::size_t>(count))));
    // Bytes read in full end as 0, a partly read one shifted by the bits
    // read from it, the rest unchanged.
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        const std::size_t from = 8 * i;
        const std::size_t read = static_cast<std::size_t>(count) > from
                                     ? std::min<std::size_t>(8, static_cast<std::size_t>(count) - from)
                                     : 0;
        FUZZ_CHECK(copy[i] == (read == 8 ? 0 : buffer[i] >> read));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    RoundTrip(std::string_view(reinterpret_cast<const char *>(data), size));
    if (size > 0 && size < 0x0FFFFFFF) {
        // The first byte moves the count from 8 bits below the buffer's size
        // in bits (0 at least) to 8 above it, or with its top bit set takes it
        // to the top of the 32-bit range.
        const TByteArray buffer(data + 1, data + size);
        const std::int64_t low = data[0] & 0x7F;
        const std::uint32_t count =
            data[0] & 0x80
                ? static_cast<std::uint32_t>(0xFFFFFFFF - low)
                : static_cast<std::uint32_t>(std::max<std::int64_t>(0, std::int64_t(8 * buffer.size()) + low % 17 - 8));
        Render(buffer, count);
    }
    return 0;
}
