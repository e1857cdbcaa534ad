#include "PinModel.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace zeqpins {

namespace {

bool AllDigits(const std::string &text)
{
    return !text.empty() && text.size() <= 4 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A ball's row letters and column number, or nothing.
std::optional<std::pair<int, int>> BallOf(const std::string &pin)
{
    std::size_t split = 0;
    while (split < pin.size() && std::isalpha(static_cast<unsigned char>(pin[split])))
        ++split;
    const std::string number = pin.substr(split);
    if (split == 0 || !AllDigits(number))
        return std::nullopt;
    const std::optional<int> row = BallRowIndex(pin.substr(0, split));
    const int column = std::stoi(number);
    if (!row || column < 1)
        return std::nullopt;
    return std::pair{*row, column};
}

} // namespace

std::optional<int> BallRowIndex(const std::string &letters)
{
    static const std::string Rows = "ABCDEFGHJKLMNPRTUVWY";
    const int base = static_cast<int>(Rows.size());
    if (letters.empty() || letters.size() > 2)
        return std::nullopt;
    std::vector<int> digits;
    for (char c : letters) {
        const std::size_t at = Rows.find(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        if (at == std::string::npos)
            return std::nullopt;
        digits.push_back(static_cast<int>(at));
    }
    // A..Y are 0..19; AA comes after Y.
    return digits.size() == 1 ? digits[0] : base + digits[0] * base + digits[1];
}

PinLayout LayoutOf(const BsdlPart &part)
{
    std::vector<PinPlace> pins;
    for (std::size_t p = 0; p < part.ports.size(); ++p)
        for (const std::string &pin : part.ports[p].pins)
            pins.push_back({pin, p, 0, 0});
    PinLayout layout;
    const std::size_t count = pins.size();

    const bool numbered = count >= 8 && count % 4 == 0 &&
                          std::all_of(pins.begin(), pins.end(), [](const PinPlace &p) { return AllDigits(p.pin); });
    if (numbered) {
        std::sort(pins.begin(), pins.end(),
                  [](const PinPlace &a, const PinPlace &b) { return std::stoi(a.pin) < std::stoi(b.pin); });
        bool oneToN = true;
        for (std::size_t i = 0; i < count; ++i)
            oneToN = oneToN && std::stoi(pins[i].pin) == static_cast<int>(i + 1);
        if (oneToN) {
            const int side = static_cast<int>(count / 4);
            for (int i = 0; i < static_cast<int>(count); ++i) {
                PinPlace &place = pins[static_cast<std::size_t>(i)];
                const int k = i % side;
                switch (i / side) {
                case 0:
                    place.column = 0, place.row = 1 + k;
                    break; // left, downwards
                case 1:
                    place.column = 1 + k, place.row = side + 1;
                    break; // bottom, rightwards
                case 2:
                    place.column = side + 1, place.row = side - k;
                    break; // right, upwards
                default:
                    place.column = side - k, place.row = 0;
                    break; // top, leftwards
                }
            }
            layout.shape = Shape::Quad;
            layout.columns = layout.rows = side + 2;
            layout.pins = std::move(pins);
            return layout;
        }
    }

    bool grid = count > 0;
    int rows = 0, columns = 0;
    for (PinPlace &place : pins) {
        const auto ball = BallOf(place.pin);
        if (!ball) {
            grid = false;
            break;
        }
        place.row = ball->first;
        place.column = ball->second - 1;
        rows = std::max(rows, place.row + 1);
        columns = std::max(columns, place.column + 1);
    }
    if (grid && rows <= 64 && columns <= 64) {
        std::sort(pins.begin(), pins.end(), [](const PinPlace &a, const PinPlace &b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        layout.shape = Shape::Grid;
        layout.columns = columns;
        layout.rows = rows;
        layout.pins = std::move(pins);
        return layout;
    }

    for (std::size_t i = 0; i < pins.size(); ++i)
        pins[i].column = 0, pins[i].row = static_cast<int>(i);
    layout.shape = Shape::List;
    layout.columns = 1;
    layout.rows = static_cast<int>(pins.size());
    layout.pins = std::move(pins);
    return layout;
}

PinClass ClassOf(std::optional<bool> level, bool driven)
{
    if (driven)
        return PinClass::Driven;
    if (!level)
        return PinClass::NotBoundary;
    return *level ? PinClass::High : PinClass::Low;
}

const char *ClassName(PinClass pinClass)
{
    switch (pinClass) {
    case PinClass::Low:
        return "0";
    case PinClass::High:
        return "1";
    case PinClass::Driven:
        return "driven";
    case PinClass::NotBoundary:
        return "not boundary";
    }
    return "";
}

std::vector<std::size_t> PortLevels::take(const TByteArray &captured)
{
    std::vector<std::optional<bool>> now(part_->ports.size());
    for (std::size_t p = 0; p < now.size(); ++p)
        now[p] = zeqbscan::PortLevel(part_->ports[p], captured);
    std::vector<std::size_t> changed;
    if (samples_ > 0)
        for (std::size_t p = 0; p < now.size(); ++p)
            if (now[p] != levels_[p]) {
                ++changes_[p];
                changed.push_back(p);
            }
    levels_ = std::move(now);
    ++samples_;
    return changed;
}

std::optional<zeqbscan::PinLevel> NextDrive(const BsdlPart &part, const BsdlPort &port,
                                            std::optional<zeqbscan::PinLevel> current)
{
    using zeqbscan::PinLevel;
    if (zeqbscan::DriveProblem(part, port, PinLevel::High))
        return std::nullopt;
    if (!current || *current == PinLevel::Z)
        return PinLevel::High;
    if (*current == PinLevel::High)
        return PinLevel::Low;
    return zeqbscan::DriveProblem(part, port, PinLevel::Z) ? PinLevel::High : PinLevel::Z;
}

const char *DirectionText(const BsdlPort &port)
{
    // The reader's names are literals, so their views end in a zero byte.
    return DirectionName(port.direction).data();
}

} // namespace zeqpins
