#pragma once
// What the tests of the memory window models share: a reporter and a project listener that record,
// the line ending of the files, and a fixture base with a program and a memory of 1024 bytes.
#include "common/TempDir.h"
#include "common/UserInterface.h"
#include "engine/Memory.h"
#include "engine/Simulator.h"
#include "machine/ImemModel.h"
#include "isa/Program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace dravik::test {

class TFakeReporter : public TStatusReporter {
public:
    bool ReportStatus(std::uint8_t flags) override {
        Reports.push_back(flags);
        return true;
    }
    std::vector<std::uint8_t> Reports;
};

class TCountingProject : public TProjectModifiedListener {
public:
    void ProjectModified() override { ++Count; }
    int Count = 0;
};

// A line of a file as the models write it.
inline std::string Line(const std::string& text) {
    return text + "\r\n";
}

// The program over a user interface of type TUi and the memory of the given kind; the fixture adds
// the model.
template <typename TUi> class TMemoryModelTest : public ::testing::Test {
protected:
    explicit TMemoryModelTest(std::uint8_t kind) : memory{context, reporter, kind, 1024} {}

    std::uint32_t Word(std::int32_t address) const {
        return static_cast<std::uint32_t>(memory.Word(address / 4));
    }
    void SetWord(std::int32_t address, std::uint32_t value) {
        memory.SetWord(address / 4, static_cast<TValue>(value));
    }

    TTempDir dir;
    TUi ui;
    TProgram program{ui};
    TSimContext context{program.TrackBuffer()};
    TFakeReporter reporter;
    TMemoryInterface memory;
};

} // namespace dravik::test
