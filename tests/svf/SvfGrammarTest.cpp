// The grammar and its traps, one row each: a file, and either the calls the
// player makes for it or the first error with its line and column.
#include "FakePort.h"
#include "SvfPlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zeqsvf::test {
namespace {

struct Outcome {
    std::string text; // the calls, "; " between them, or "L:C: error"
};

PlayOptions Options(bool extension = true, bool trstPin = false)
{
    PlayOptions options;
    options.machine.extension = extension;
    options.machine.trstPin = trstPin;
    options.machine.startDivisor = 5;
    // The simulated adapters' clock: 6 MHz / (divisor + 1).
    options.machine.frequencyOf = [](std::uint32_t divisor) { return std::optional<std::int32_t>(6000000 / (divisor + 1)); };
    return options;
}

std::string Play(const std::string &svf, const PlayOptions &options)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(Stream(svf), std::fclose);
    if (const auto error = CheckSvf(file.get(), options))
        return std::to_string(error->at.line) + ":" + std::to_string(error->at.column) + ": " + error->what;
    std::rewind(file.get());
    FakePort port;
    FakeClock clock;
    clock.calls = &port.calls;
    const PlaySummary summary = PlaySvf(file.get(), port, options, clock);
    for (const Mismatch &mismatch : summary.mismatches)
        port.calls.push_back("mismatch at line " + std::to_string(mismatch.line));
    std::string text;
    for (const std::string &call : port.calls)
        text += (text.empty() ? "" : "; ") + call;
    return text;
}

struct Row {
    const char *name;
    std::string svf;
    std::string expected;
    bool extension = true;
};

class Grammar : public ::testing::TestWithParam<Row> {};

TEST_P(Grammar, PlaysOrNamesTheFault)
{
    const Row &row = GetParam();
    EXPECT_EQ(Play(row.svf, Options(row.extension)), row.expected) << row.svf;
}

std::string RowName(const ::testing::TestParamInfo<Row> &info)
{
    return info.param.name;
}

const std::string LongLine = "SDR 400000 TDI(" + std::string(100000, 'f') + ");";

INSTANTIATE_TEST_SUITE_P(
    Traps, Grammar,
    ::testing::Values(
        Row{"case_does_not_matter", "sir 5 tdi(06); Sdr 8 Tdi(aA);", "ir 5 06 idle; dr 8 AA idle"},
        Row{"bang_comments_anywhere", "! a comment\nSIR 5 ! in the middle\n TDI(06); ! after\n", "ir 5 06 idle"},
        Row{"slash_comments_anywhere", "// first\nSIR 5 TDI(06);// right after\nSDR 8 TDI(// inside\nAA);",
            "ir 5 06 idle; dr 8 AA idle"},
        Row{"a_lone_slash_is_a_word", "SIR 5 / TDI(06);", "1:7: expected TDI, TDO, MASK, SMASK or ';', not /"},
        Row{"a_statement_over_lines", "SIR\n5\nTDI\n(\n06\n)\n;", "ir 5 06 idle"},
        Row{"two_statements_on_a_line", "SIR 5 TDI(06); SDR 8 TDI(AA) TDO(00);",
            "ir 5 06 idle; dr 8 AA idle read; mismatch at line 1"},
        Row{"no_newline_after_the_last", "SIR 5 TDI(06);\nSDR 8 TDI(AA) TDO(00);",
            "ir 5 06 idle; dr 8 AA idle read; mismatch at line 2"},
        Row{"cr_lf_line_ends", "SIR 5 TDI(06);\r\nSDR 8 TDI(AA) TDO(00);\r\n",
            "ir 5 06 idle; dr 8 AA idle read; mismatch at line 2"},
        Row{"hex_with_blanks_and_line_breaks", "SDR 16 TDI(a b\n  C\r\n D);", "dr 16 ABCD idle"},
        Row{"leading_zeros_are_fine", "SDR 5 TDI(00000001F);", "dr 5 1F idle"},
        Row{"a_value_wider_than_its_length", "SDR 5 TDI(20);", "1:11: the value is wider than its 5 bits"},
        Row{"a_digit_too_many", "SDR 8 TDI(1AA);", "1:11: the value is wider than its 8 bits"},
        Row{"not_a_hex_digit", "SDR 8 TDI(AG);", "1:12: 'G' is not a hex digit"},
        Row{"an_unclosed_value", "SDR 8 TDI(AA", "1:11: no ')' closes this value"},
        Row{"a_line_of_any_length", LongLine, "dr 400000 idle"},
        Row{"a_missing_semicolon_at_the_end", "SIR 5 TDI(06)", "1:14: expected TDI, TDO, MASK, SMASK or ';', not the end of the file"},
        Row{"an_unknown_statement", "SIR 5 TDI(06);\nXYZ 3;", "2:1: unknown statement XYZ"},
        Row{"piomap_names_its_line", "SIR 5 TDI(06);\n  PIOMAP (IN A);",
            "2:3: PIOMAP (parallel vectors) cannot be played through a JTAG adapter"},
        Row{"pio_names_its_line", "PIO (HLX);", "1:1: PIO (parallel vectors) cannot be played through a JTAG adapter"},
        Row{"a_statement_starting_with_a_value", "(01);", "1:1: a statement cannot start with '('"},
        Row{"a_given_value_twice", "SDR 8 TDI(00) TDI(01);", "1:15: TDI is given twice"}),
    RowName);

INSTANTIATE_TEST_SUITE_P(
    Remembered, Grammar,
    ::testing::Values(
        Row{"tdi_kept_while_the_length_is", "SDR 8 TDI(AA); SDR 8; SDR 8 TDO(00);",
            "dr 8 AA idle; dr 8 AA idle; dr 8 AA idle read; mismatch at line 1"},
        Row{"tdi_wanted_again_for_a_new_length", "SDR 8 TDI(AA);\nSDR 16;",
            "2:1: SDR 16 needs TDI: no earlier statement of this length gave one"},
        Row{"tdi_wanted_first", "SIR 5;", "1:1: SIR 5 needs TDI: no earlier statement of this length gave one"},
        // The device reads all ones: only the masked-out nibble lets F5 pass.
        Row{"mask_kept_and_tdo_forgotten", "SDR 8 TDI(00) TDO(FF) MASK(F0);\nSDR 8 TDI(00);\nSDR 8 TDI(00) TDO(F5);",
            "dr 8 00 idle read; dr 8 00 idle; dr 8 00 idle read"},
        Row{"mask_back_to_ones_for_a_new_length",
            "SDR 8 TDI(00) TDO(FF) MASK(F0);\nSDR 4 TDI(0);\nSDR 8 TDI(00) TDO(F5);",
            "dr 8 00 idle read; dr 4 0 idle; dr 8 00 idle read; mismatch at line 3"},
        Row{"header_and_trailer_pad_the_scan", "HDR 2 TDI(3); TDR 3 TDI(0); SDR 4 TDI(A); HDR 0; TDR 0; SDR 4 TDI(A);",
            "dr 9 02B idle; dr 4 A idle"},
        Row{"padding_tdo_is_checked_with_every_scan", "HIR 3 TDI(7) TDO(0); SIR 5 TDI(06);\nSIR 5 TDI(06);",
            "ir 8 37 idle read; mismatch at line 1"}),
    RowName);

INSTANTIATE_TEST_SUITE_P(
    States, Grammar,
    ::testing::Values(
        Row{"end_states_are_stable", "ENDDR DRSHIFT;", "1:7: DRSHIFT is not a stable state (RESET, IDLE, DRPAUSE, IRPAUSE)"},
        Row{"scans_end_where_told", "ENDIR IRPAUSE; ENDDR DRPAUSE; SIR 5 TDI(06); SDR 8 TDI(01); ENDDR RESET; SDR 8;",
            "ir 5 06 pause-ir; dr 8 01 pause-dr; dr 8 01 reset"},
        Row{"state_idle_from_reset_is_one_pulse", "STATE IDLE; STATE IDLE;", "pulses 1"},
        Row{"state_reset_from_reset_without_the_extension", "STATE RESET; STATE IDLE;", "pulses 1", false},
        Row{"state_reset_is_five_tms_clocks", "STATE RESET; SIR 5 TDI(06); STATE RESET;", "tms 11111; ir 5 06 idle; tms 11111"},
        Row{"a_cpld_erase_path",
            "ENDIR IRPAUSE; SIR 5 TDI(06);\nSTATE IREXIT2 IRUPDATE DRSELECT DRCAPTURE DREXIT1 DRPAUSE;\nSDR 8 TDI(11);",
            "ir 5 06 pause-ir; tms 111010; dr 8 11 idle"},
        Row{"a_path_that_skips_a_state", "STATE IDLE DRCAPTURE DRPAUSE;",
            "1:1: STATE: DRCAPTURE does not follow IDLE in one clock"},
        Row{"a_path_of_stable_states_walks_the_defaults", "SIR 5 TDI(06); STATE RESET IDLE; STATE IDLE DRPAUSE;",
            "ir 5 06 idle; tms 111110; tms 01010"},
        Row{"a_path_must_end_stable", "STATE IDLE DRSELECT;", "1:12: DRSELECT is not a stable state (RESET, IDLE, DRPAUSE, IRPAUSE)"},
        Row{"a_walk_needs_the_extension", "SIR 5 TDI(06);\nSTATE DRPAUSE;",
            "2:1: STATE DRPAUSE: the adapter library cannot do that without side effects (it lacks libzeqjtag's "
            "ZEQX_TmsSequence and ZEQX_Scan)",
            false},
        Row{"a_zero_bit_scan", "SDR 0; SIR 1 TDI(1);", "short dr 0 idle; short ir 1 1 idle"},
        Row{"a_zero_bit_scan_needs_the_extension", "SDR 0;",
            "1:1: SDR of 0 bits: the adapter library cannot do that without side effects (it lacks libzeqjtag's "
            "ZEQX_TmsSequence and ZEQX_Scan)",
            false}),
    RowName);

INSTANTIATE_TEST_SUITE_P(
    RunTest, Grammar,
    ::testing::Values(
        Row{"clocks_in_idle", "RUNTEST 1000 TCK;", "pulses 1; pulses 1000"},
        Row{"clocks_and_time", "STATE IDLE; RUNTEST IDLE 1000 TCK 2.5E-1 SEC;", "pulses 1; pulses 1000; sleep 0.250"},
        Row{"time_only", "STATE IDLE; RUNTEST 1.0E-2 SEC;", "pulses 1; sleep 0.010"},
        Row{"time_then_maximum_and_end", "STATE IDLE; RUNTEST 1E-3 SEC MAXIMUM 1E-2 SEC ENDSTATE IDLE;",
            "pulses 1; sleep 0.001"},
        Row{"maximum_below_minimum", "RUNTEST 1E-2 SEC MAXIMUM 1E-3 SEC;", "1:26: the maximum time is shorter than the minimum"},
        // The run state becomes the end state, and the run state of the next RUNTEST.
        Row{"run_state_is_the_default_end", "RUNTEST DRPAUSE 10 TCK; RUNTEST 5 TCK; SDR 8 TDI(01);",
            "tms 01010; pulses 10; pulses 5; dr 8 01 idle"},
        Row{"an_end_state_of_its_own", "RUNTEST DRPAUSE 10 TCK ENDSTATE IDLE; RUNTEST 3 TCK;",
            "tms 01010; pulses 10; tms 110; tms 1010; pulses 3; tms 110"},
        Row{"clocks_in_reset_keep_tms_high", "RUNTEST RESET 3 TCK ENDSTATE IDLE;", "tms 111; pulses 1"},
        Row{"clocks_in_reset_need_the_extension", "RUNTEST RESET 3 TCK;",
            "1:1: RUNTEST in RESET with clocks (TMS must stay high): the adapter library cannot do that without side "
            "effects (it lacks libzeqjtag's ZEQX_TmsSequence and ZEQX_Scan)",
            false},
        Row{"sck_needs_a_time", "RUNTEST 100 SCK;",
            "1:1: RUNTEST counts SCK, the device's own clock, which the adapter cannot count: give a minimum time (SEC) as well"},
        Row{"sck_with_a_time_waits_only", "STATE IDLE; RUNTEST 100 SCK 1E-3 SEC;", "pulses 1; sleep 0.001"},
        Row{"a_count_as_a_real", "STATE IDLE; RUNTEST 1.00E+03 TCK;", "pulses 1; pulses 1000"},
        Row{"a_count_that_is_not_whole", "RUNTEST 1.5 TCK;", "1:9: 1.5 is not a clock count"}),
    RowName);

INSTANTIATE_TEST_SUITE_P(
    TrstAndFrequency, Grammar,
    ::testing::Values(
        Row{"trst_on_needs_a_pin", "TRST ON;", "1:1: TRST ON: name the adapter pin that drives TRST (--trst PIN)"},
        Row{"trst_off_and_z_without_a_pin", "TRST OFF; TRST Z; TRST ABSENT; SIR 5 TDI(06);", "ir 5 06 idle"},
        Row{"nothing_after_absent", "TRST ABSENT;\nTRST OFF;", "2:1: TRST: an earlier TRST ABSENT said there is no TRST line"},
        Row{"not_a_trst_mode", "TRST HIGH;", "1:6: expected ON, OFF, Z or ABSENT, not HIGH"},
        Row{"the_fastest_divisor_not_above", "FREQUENCY 1E6 HZ; FREQUENCY 1.1E6 HZ; FREQUENCY 6E6 HZ; FREQUENCY 1E9 HZ; FREQUENCY;",
            "divisor 5; divisor 5; divisor 0; divisor 0; divisor 5"},
        Row{"slower_than_the_slowest", "FREQUENCY 10 HZ;",
            "1:1: FREQUENCY: the adapter's slowest clock (divisor 65535, 91 Hz) is faster than that"},
        Row{"frequency_wants_hz", "FREQUENCY 1E6;", "1:14: expected HZ, not ';'"}),
    RowName);

} // namespace
} // namespace zeqsvf::test
