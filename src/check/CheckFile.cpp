/*
 * Turns the JSON text of a check file into a TCheckFile, stopping with an ECheckFileError at the
 * first fault. ReadCheckFile loads the text and hands it to ParseCheckFile, which parses it and
 * passes the root to TReader::File. From there the reader walks down through Check, Options and
 * Expectation to small converters for numbers, texts and switches. The path of the current place
 * grows on the way down so that a fault can name it. The machine kind, taken from the project's
 * extension, decides which options and expectations are accepted further down.
 */
#include "check/CheckFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include <nlohmann/json.hpp>

#include "common/Conversions.h"
#include "common/Errors.h"
#include "common/FileIO.h"
#include "engine/Simulator.h"

namespace dravik {

namespace {

using TJson = nlohmann::ordered_json;

// A 32-bit value may be written signed or unsigned, so the accepted range runs from -2147483648 to
// 4294967295. Both ends are kept in 64 bits because no 32-bit type holds the two of them.
constexpr std::int64_t LowestValue = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t HighestValue = std::numeric_limits<std::uint32_t>::max();

// Only the text is lowered before comparing, so the ending must be passed in lower case: "SUM.PPR"
// ends with ".ppr". The size test comes first because the iterator arithmetic would otherwise
// start before the text.
bool EndsWith(const std::string& text, const std::string& end) {
    if (text.size() < end.size()) return false;
    return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// The JSON value in a few words, for the messages.
std::string Shown(const TJson& value) {
    // With the replace handler, invalid UTF-8 is written as a replacement character; the default
    // handler would throw while an error message is being built.
    std::string text = value.dump(-1, ' ', false, TJson::error_handler_t::replace);
    // A shortened text is 37 bytes and three dots, 40 in total.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// Reads one file's JSON, every fault raised with the file's name and the place it was found.
class TReader {
public:
    explicit TReader(std::string fileName) : fileName_(std::move(fileName)) {}

    // Never returns, which is why callers may dereference an optional right after a failed test,
    // or end a function with this call. An empty path stands for the root of the file and leaves
    // no trace in the message.
    [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
        throw ECheckFileError(fileName_ + ": " + (path.empty() ? "" : path + ": ") + what);
    }

    // The members of an object, each name one of the allowed ones.
    void Keys(const TJson& object, const std::string& path, const std::vector<std::string>& allowed) const {
        // Options, Expectation, Check and File call Keys first and rely on this test: after it
        // they can go through the members or look one up without asking again whether the value is
        // an object.
        if (!object.is_object()) Fail(path, "needs an object, not " + Shown(object));
        for (const auto& [key, value] : object.items()) {
            if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
            std::string list;
            for (const std::string& name : allowed)
                list += (list.empty() ? "" : ", ") + name;
            Fail(Member(path, key), "unknown key (a check file takes " + list + " here)");
        }
    }

    // "checks[1].expect" and "cpi" give "checks[1].expect.cpi"; at the root the key stands alone,
    // without a leading dot.
    static std::string Member(const std::string& path, const std::string& key) {
        return path.empty() ? key : path + "." + key;
    }
    static std::string Item(const std::string& path, std::size_t index) {
        return path + "[" + std::to_string(index) + "]";
    }

    // An empty string is refused just like a value of another type, so a name, project or config
    // that is given has at least one character.
    std::string Text(const TJson& value, const std::string& path) const {
        if (!value.is_string() || value.get_ref<const std::string&>().empty())
            Fail(path, "needs a text, not " + Shown(value));
        return value.get<std::string>();
    }

    // A whole number as a JSON integer or a number text ("0x16A", "-1"); nothing otherwise.
    static std::optional<std::int64_t> WholeOf(const TJson& value) {
        if (value.is_string()) return StrictNumber(value.get<std::string>());
        if (!value.is_number_integer()) return std::nullopt;
        // Tested before the conversion below, since an unsigned number beyond the signed 64-bit
        // range would wrap to a negative one and could then pass a caller's range test.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > HighestValue) return std::nullopt;
        return value.get<std::int64_t>();
    }

    // A whole number from low to high.
    std::int64_t Whole(const TJson& value, const std::string& path, std::int64_t low,
                       std::int64_t high) const {
        const auto number = WholeOf(value);
        if (!number || *number < low || *number > high)
            Fail(path, "needs a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                           ", not " + Shown(value));
        return *number;
    }

    // A 32-bit value, negative ones in two's complement.
    TValue Value(const TJson& value, const std::string& path) const {
        // Going through 32 unsigned bits wraps negative numbers modulo 2^32: -1 becomes
        // 0xFFFFFFFF, the same value as 4294967295 gives.
        const auto number = WholeOf(value);
        if (!number || *number < LowestValue || *number > HighestValue)
            Fail(path,
                 "needs a 32-bit value, a number or a text such as \"0x16A\" or \"-1\", not " + Shown(value));
        return static_cast<TValue>(static_cast<std::uint32_t>(*number));
    }

    // "on" or "off" (true or false).
    bool OnOff(const TJson& value, const std::string& path) const {
        if (value.is_boolean()) return value.get<bool>();
        // Comparing a JSON value with a text is simply false when the value is of another type, so
        // numbers and objects fall through to the failure. The comparison is case-sensitive: "On"
        // is refused.
        if (value == "on") return true;
        if (value == "off") return false;
        Fail(path, "needs \"on\" or \"off\", not " + Shown(value));
    }

    // A JSON number, or a text holding a whole number ("0x31", "-1") or a decimal fraction ("1.5").
    static std::optional<double> RealOf(const TJson& value) {
        if (value.is_number()) return value.get<double>();
        if (!value.is_string()) return std::nullopt;
        const std::string& text = value.get_ref<const std::string&>();
        // Whole numbers go first, so the code below sees only texts that StrictNumber turned down
        // as a whole and that need splitting at the point.
        if (const auto whole = StrictNumber(text)) return static_cast<double>(*whole);
        const auto point = text.find('.');
        if (point == std::string::npos) return std::nullopt;
        const auto whole = StrictNumber(text.substr(0, point));
        const std::string fraction = text.substr(point + 1);
        // Digits alone may follow the point, as std::stoll would also take a sign or leading
        // blanks, and at most 12 of them, which keeps its result within 64 bits. A hexadecimal
        // whole part cannot have a decimal fraction.
        if (!whole || text.rfind("0x", 0) == 0 || fraction.empty() || fraction.size() > 12 ||
            !std::all_of(fraction.begin(), fraction.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        // Dividing by the power of ten for the digit count keeps leading zeros meaningful: "1.05"
        // gives 5 / 100 = 0.05, while "1.5" gives 5 / 10 = 0.5.
        const double part =
            static_cast<double>(std::stoll(fraction)) / std::pow(10.0, static_cast<double>(fraction.size()));
        // The sign is read from the text because the whole part of "-0.5" is 0 and has lost it.
        // The fraction moves away from zero: "-1.5" is -1 - 0.5.
        return text[0] == '-' ? static_cast<double>(*whole) - part : static_cast<double>(*whole) + part;
    }

    double Real(const TJson& value, const std::string& path) const {
        const auto number = RealOf(value);
        if (!number) Fail(path, "needs a number, not " + Shown(value));
        return *number;
    }

    // A number that must hold exactly, or {"min": LOW, "max": HIGH} with either bound left out.
    TBounds Bounds(const TJson& value, const std::string& path) const {
        TBounds bounds;
        // A plain number sets both bounds to itself, which makes TBounds::Holds an exact
        // comparison. RealOf is tried here without failing, so that a text that is no number gets
        // the message below, which names both accepted forms.
        if (value.is_number() || RealOf(value)) {
            bounds.Min = bounds.Max = Real(value, path);
            return bounds;
        }
        if (!value.is_object())
            Fail(path, "needs a number or {\"min\": LOW, \"max\": HIGH}, not " + Shown(value));
        Keys(value, path, {"min", "max"});
        // An empty object would leave both bounds unset and so accept any value.
        if (value.empty()) Fail(path, "needs \"min\", \"max\" or both");
        if (value.contains("min")) bounds.Min = Real(value["min"], Member(path, "min"));
        if (value.contains("max")) bounds.Max = Real(value["max"], Member(path, "max"));
        // Equal bounds are fine and mean an exact value; crossed ones could never hold.
        if (bounds.Min && bounds.Max && *bounds.Min > *bounds.Max) Fail(path, "\"min\" is above \"max\"");
        return bounds;
    }

    TCheckOptions Options(const TJson& value, const std::string& path, TMachineKind kind) const {
        Keys(value, path, {"forwarding", "delay-slots", "access-time", "rewind"});
        TCheckOptions options;
        // Keys has already refused unknown names, so each member matches one of the tests below.
        // An option not in the file stays unset, which is different from being off or 0.
        for (const auto& [key, item] : value.items()) {
            const std::string at = Member(path, key);
            if (kind != TMachineKind::Pipelined && (key == "forwarding" || key == "delay-slots"))
                Fail(at, "needs a pipelined project (.ppr): the microprogrammed machine has no pipeline");
            if (key == "forwarding") options.Forwarding = OnOff(item, at);
            if (key == "delay-slots") options.DelaySlots = static_cast<int>(Whole(item, at, 0, 2));
            if (key == "access-time") options.AccessTime = static_cast<std::int32_t>(Whole(item, at, 1, 9));
            if (key == "rewind") options.Rewind = OnOff(item, at);
        }
        return options;
    }

    // Check asks for at least one register in "until", while Expectation accepts an empty
    // "registers" object. Whether a name exists on the machine is not tested here.
    std::vector<std::pair<std::string, TValue>> Registers(const TJson& value, const std::string& path,
                                                          bool needOne) const {
        if (!value.is_object())
            Fail(path, "needs an object of register names and values, not " + Shown(value));
        if (needOne && value.empty()) Fail(path, "needs at least one register");
        std::vector<std::pair<std::string, TValue>> registers;
        for (const auto& [name, item] : value.items()) {
            if (name.empty()) Fail(path, "a register name is empty");
            registers.emplace_back(name, Value(item, Member(path, name)));
        }
        return registers;
    }

    TExpectation Expectation(const TJson& value, const std::string& path, TMachineKind kind) const {
        Keys(value, path, {"registers", "memory", "messages", "max_cycles", "retired", "cpi"});
        TExpectation expect;
        for (const auto& [key, item] : value.items()) {
            const std::string at = Member(path, key);
            if (kind != TMachineKind::Pipelined && (key == "retired" || key == "cpi"))
                Fail(at, "needs a pipelined project (.ppr): the microprogrammed machine has no pipeline");
            if (key == "registers") expect.Registers = Registers(item, at, false);
            if (key == "memory") {
                if (!item.is_object())
                    Fail(at, "needs an object of word addresses and values, not " + Shown(item));
                for (const auto& [address, word] : item.items()) {
                    // JSON keys are texts, so the address is parsed from the key: "0x280" is 640,
                    // a multiple of 4, but "0x282" is 642 and is refused. The key is stored as
                    // written beside the number.
                    const auto number = StrictNumber(address);
                    if (!number || *number < 0 || *number > HighestValue)
                        Fail(Member(at, address), "the address is not a number from 0 to 0xFFFFFFFF");
                    if (*number % 4 != 0) Fail(Member(at, address), "a word's address is a multiple of 4");
                    expect.Memory.push_back(
                        {address, static_cast<std::uint32_t>(*number), Value(word, Member(at, address))});
                }
            }
            if (key == "messages") {
                if (!item.is_array()) Fail(at, "needs a list of message texts, not " + Shown(item));
                // Creates the list before any item is read, so that "messages": [] is a set but
                // empty list and not the same as leaving the key out.
                expect.Messages.emplace();
                for (std::size_t i = 0; i < item.size(); ++i) {
                    if (!item[i].is_string()) Fail(Item(at, i), "needs a text, not " + Shown(item[i]));
                    expect.Messages->push_back(item[i].get<std::string>());
                }
            }
            if (key == "max_cycles")
                expect.MaxCycles =
                    static_cast<std::int32_t>(Whole(item, at, 0, std::numeric_limits<std::int32_t>::max()));
            if (key == "retired") expect.Retired = Bounds(item, at);
            if (key == "cpi") expect.Cpi = Bounds(item, at);
        }
        return expect;
    }

    TCheck Check(const TJson& value, const std::string& path, TMachineKind kind, std::size_t index) const {
        Keys(value, path, {"name", "cycles", "until", "drain", "options", "expect"});
        TCheck check;
        // The fallback name counts from 1, although the paths in error messages count from 0: an
        // unnamed checks[0] is called "check 1". A "name" member replaces it in the loop.
        check.Name = "check " + std::to_string(index + 1);
        for (const auto& [key, item] : value.items()) {
            const std::string at = Member(path, key);
            if (key == "name") check.Name = Text(item, at);
            if (key == "cycles")
                check.Cycles = static_cast<std::int32_t>(
                    Whole(item, at, TClockSettings::MinCycleCount, TClockSettings::MaxCycleCount));
            if (key == "drain")
                check.Drain = static_cast<std::int32_t>(Whole(item, at, 0, TClockSettings::MaxCycleCount));
            if (key == "until") check.Until = Registers(item, at, true);
            if (key == "options") check.Options = Options(item, at, kind);
            if (key == "expect") check.Expect = Expectation(item, at, kind);
        }
        return check;
    }

    // The project is read before the options and the checks because both need the machine kind
    // that its ending gives. "options" and "config" may be missing, "project" and "checks" may
    // not.
    TCheckFile File(const TJson& root) const {
        Keys(root, "", {"config", "project", "options", "checks"});
        TCheckFile file;
        file.FileName = fileName_;
        // Empty when the file name has no folder part.
        file.Folder = std::filesystem::path(fileName_).parent_path().string();
        if (!root.contains("project")) Fail("", "the key \"project\" is missing");
        file.Project = Text(root["project"], "project");
        if (EndsWith(file.Project, ".ppr"))
            file.Kind = TMachineKind::Pipelined;
        else if (EndsWith(file.Project, ".mpr"))
            file.Kind = TMachineKind::Microprogrammed;
        else
            Fail("project", "needs a project file ending in .ppr or .mpr, not " + Shown(root["project"]));
        if (root.contains("config")) file.Config = Text(root["config"], "config");
        if (root.contains("options")) file.Options = Options(root["options"], "options", file.Kind);
        if (!root.contains("checks")) Fail("", "the key \"checks\" is missing");
        const TJson& checks = root["checks"];
        if (!checks.is_array() || checks.empty())
            Fail("checks", "needs a list of one or more checks, not " + Shown(checks));
        for (std::size_t i = 0; i < checks.size(); ++i)
            file.Checks.push_back(Check(checks[i], Item("checks", i), file.Kind, i));
        return file;
    }

private:
    std::string fileName_;
};

} // namespace

// The options set here win and base fills the gaps. What counts is whether an option is set, not
// its value: with forwarding on and 1 delay slot in base, and delay slots set to 0 here, the
// result is forwarding on and 0 delay slots.
TCheckOptions TCheckOptions::Over(const TCheckOptions& base) const {
    TCheckOptions options = base;
    if (Forwarding) options.Forwarding = Forwarding;
    if (DelaySlots) options.DelaySlots = DelaySlots;
    if (AccessTime) options.AccessTime = AccessTime;
    if (Rewind) options.Rewind = Rewind;
    return options;
}

std::string RealText(double value) {
    // The limit keeps the conversion within 64-bit integers, and the finite test comes first since
    // infinity also equals its own floor. This branch prints 2 as "2", where the JSON writer below
    // would give "2.0".
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<std::int64_t>(value));
    return TJson(value).dump();
}

// Equal bounds collapse to one number, so an exact expectation of 12 reads "12" and not "12 to
// 12".
std::string TBounds::Text() const {
    auto number = [](double value) { return RealText(value); };
    if (Min && Max) return *Min == *Max ? number(*Min) : number(*Min) + " to " + number(*Max);
    if (Min) return ">= " + number(*Min);
    if (Max) return "<= " + number(*Max);
    return "any";
}

TCheckFile ParseCheckFile(const std::string& text, const std::string& fileName) {
    const TReader reader(fileName);
    TJson root;
    try {
        root = TJson::parse(text);
    } catch (const TJson::parse_error& error) {
        // The library starts its messages with a tag in square brackets,
        // "[json.exception.parse_error.N] ". Only the part after it is kept, and a message without
        // that form stays whole.
        std::string what = error.what();
        if (const auto end = what.find("] ");
            what.rfind("[json.exception", 0) == 0 && end != std::string::npos)
            what.erase(0, end + 2);
        reader.Fail("", "not valid JSON: " + what);
    }
    return reader.File(root);
}

TCheckFile ReadCheckFile(const std::string& fileName) {
    std::string text;
    try {
        // Read errors are turned into ECheckFileError, so a caller handles one type for unreadable
        // and for faulty files.
        text = TFileIO::ReadWholeFile(fileName, TFileKind::Other);
    } catch (const EInOutError& error) {
        throw ECheckFileError(error.what());
    }
    return ParseCheckFile(text, fileName);
}

} // namespace dravik
