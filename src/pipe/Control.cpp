/*
 * Wires the pipeline's control components to their sources and turns status words into display
 * text; the signal values are computed by the templates in the header. Each ConnectInputs checks
 * its inputs and then stores them by position, so the caller's order decides their meaning. Status
 * view inputs pass through RequireStatusView, whose link copies the view's operand source, so a
 * view must be connected before the components that read it.
 */
#include "pipe/Control.h"

#include "common/Errors.h"
#include "engine/Components.h"
#include "engine/Memory.h"
#include "engine/View.h"
#include "isa/Unravel.h"
#include "pipe/PipeCode.h"

namespace dravik {

using namespace operand_word;
using namespace function_word;

namespace {

// The name of a function code, or the code in decimal when it has none.
std::string CodeName(std::string_view name, int code) {
    return name.empty() ? std::to_string(code) : std::string(name);
}

} // namespace

// Runs before any indexing in the fixed-count ConnectInputs methods, so their inputs are in range
// and not null afterwards.
void RequireInputCount(std::span<TDataSource* const> inputs, std::size_t count) {
    if (inputs.size() != count) throw EDravikError("Wrong number of inputs on component");
    for (TDataSource* input : inputs)
        if (input == nullptr) throw EDravikError("Wrong number of inputs on component");
}

// A null source also fails the cast and reports the type error. A TDecoderY passes, being derived
// from the status view class.
TStatusInput RequireStatusView(TDataSource* source) {
    auto* view = dynamic_cast<TSTYCombiSource*>(source);
    if (view == nullptr) throw EDravikError("Invalid type cast");
    if (view->OperandSource() == nullptr) throw EDravikError("Wrong number of inputs on component");
    return TStatusInput(view);
}

std::string StatusText(TValue x, TValue y) {
    // Tested first because a squashed instruction loses just its valid bit: its register numbers
    // and flags are still in the word and would otherwise be printed.
    if (IsNull(x)) return "NULL";
    std::string text;
    if (Has(x, ReadsA)) text += "+RRA[" + std::to_string(RegA(x)) + "]";
    if (Has(x, ReadsB)) text += "+RRB[" + std::to_string(RegB(x)) + "]";
    if (const int comp = CompFunction(y); comp != 0)
        text += "+Cmp[" + CodeName(ComparatorFunctionName(comp), comp) + "]";
    if (const int size = ExtendSize(y); size > 7) text += "+Ext[" + std::to_string(size) + "]";
    if (const int alu = AluFunction(y); alu != 0) {
        text += "+ALU[" + CodeName(AluFunctionName(alu), alu) + ",";
        // The operand flags are separate from the read flags: a word with ReadsB set but S2FromB
        // clear shows RRB and still IR here.
        text += Has(x, S1FromA) ? "A," : "PC1,";
        text += Has(x, S2FromB) ? "B]" : "IR]";
    }
    if (const int mem = MemFunction(y); mem != 0) text += "+Mem[" + CodeName(MemFunctionName(mem), mem) + "]";
    if (Has(x, WritesReg)) text += "+RW[" + std::to_string(RegC(x)) + "]";
    // Every part starts with a plus sign, so the first one is cut off; substr(1) on an empty text
    // would throw.
    return text.empty() ? text : text.substr(1);
}

// ---------------------------------------------------------------------------------------------------
// Status views and the decoder

void TSTYCombiSource::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputCount(inputs, 2);
    operand_ = inputs[0];
    function_ = inputs[1];
}

void TSTYCombiSource::ShowStatus(TValue operandWord, TValue functionWord) {
    // TDecoderY calls this without testing the display itself, so the test here is what avoids
    // building strings in normal cycles.
    if (Display() && view_ != nullptr) view_->SetText(StatusText(operandWord, functionWord));
}

std::string TSTYCombiSource::ValueText() {
    const TValue y = Value();
    return StatusText(OperandWord(), y);
}

void TDecoderX::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputCount(inputs, 3);
    ir_ = inputs[0];
    comparator_ = inputs[1];
    cond_ = inputs[2];
}

void TDecoderY::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputCount(inputs, 1);
    decoder_ = dynamic_cast<TDecoderX*>(inputs[0]);
    if (decoder_ == nullptr) throw EDravikError("Invalid type cast");
    // The decoder's own value is the operand word, so it serves as operand source and
    // RequireStatusView accepts this view. The base class's function source stays null, which is
    // why the function word comes from the decoder.
    operand_ = decoder_;
}

// ---------------------------------------------------------------------------------------------------
// Function and size sources, register file indices

void TResourceFunc::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputCount(inputs, 1);
    status_ = RequireStatusView(inputs[0]);
}

void TCompFunc::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputCount(inputs, 1);
    status_ = RequireStatusView(inputs[0]);
}

void TExtendSize::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputCount(inputs, 1);
    status_ = RequireStatusView(inputs[0]);
}

void TActual::ConnectInputs(std::span<TDataSource* const> inputs) {
    // The read kinds take no enable: the second input may be missing or absent.
    if (inputs.empty() || inputs.size() > 2) throw EDravikError("Wrong number of inputs on component");
    status_ = RequireStatusView(inputs[0]);
    enable_ = inputs.size() == 2 ? inputs[1] : nullptr;
    // ComputeWith reads the enable for the write index alone, so a null one is harmless for ReadA
    // and ReadB but not here.
    if (kind_ == Write && enable_ == nullptr) throw EDravikError("Wrong number of inputs on component");
}

void TWBMuxSelect::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputCount(inputs, 1);
    status_ = RequireStatusView(inputs[0]);
}

// ---------------------------------------------------------------------------------------------------
// Multiplexer selects

void TCompS1S2MuxSelect::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputCount(inputs, 3);
    // All three are status views, so a swapped order would raise no error but break the priority
    // of MEM over WB.
    ex_ = RequireStatusView(inputs[0]);
    mem_ = RequireStatusView(inputs[1]);
    wb_ = RequireStatusView(inputs[2]);
}

TCompS1S2MuxSelect::TCompS1S2MuxSelect(TSimContext& context, TView* view, std::string name, int index,
                                       const TPipeOptions& options)
    : TCombiSource(context, view, std::move(name)), index_(index), options_(options) {}

void TABMuxSelect::ConnectInputs(std::span<TDataSource* const> inputs) {
    RequireInputCount(inputs, 5);
    id_ = RequireStatusView(inputs[0]);
    ex_ = RequireStatusView(inputs[1]);
    exStall_ = inputs[2];
    wb_ = RequireStatusView(inputs[3]);
    wbStall_ = inputs[4];
}

} // namespace dravik
