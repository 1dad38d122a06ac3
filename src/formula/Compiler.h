/*
 * Declares the object that turns formula text into the CompiledFormula that evaluate runs. The
 * parse methods share one cursor, one program under construction and one failure record, so they
 * work only together on a single text and cannot run side by side.
 */
#pragma once

#include "formula/MathFormula.h"

#include <initializer_list>
#include <vector>

namespace qs::dsp::mathformula
{
// Recursive-descent compiler that emits stack-machine steps while it reads; one method per
// precedence level, constant folding in emit. Lives for one compilation.
class Compiler
{
public:
    explicit Compiler (const juce::String& text);
    ~Compiler();

    CheckResult compile (CompiledFormula& result);

private:
    struct BinaryOperator
    {
        const char* token;
        int code;
        const char* unless = nullptr; // a longer operator that the token must not start
    };

    // The operand parser comes in as a member pointer, so one routine can serve several levels of
    // left-associative operators.
    bool parseLeftAssociative (bool (Compiler::*operand)(), std::initializer_list<BinaryOperator> operators);
    bool parseSequence();
    bool parseStep();
    bool parseConditional();
    bool parseItems (const char* closing, const char* failureMessage, int& count);
    bool parseLogicalOr();
    bool parseLogicalAnd();
    bool parseBitOr();
    bool parseBitAnd();
    bool parseEquality();
    bool parseComparison();
    bool parseShift();
    bool parseSum();
    bool parseProduct();
    bool parseUnary();
    bool parsePower();
    bool parsePrimary();
    bool parseNumber();
    bool parseName();
    bool parseCall (const juce::String& name, int nameStart);
    bool parseList();

    bool emit (Operation operation);
    bool emitCode (int code);

    void skipSpace();
    bool peek (const char* token);
    bool accept (const char* token);
    bool fail (const juce::String& failureMessage, int position1Based);

    bool atEnd() const { return position >= (int)chars.size(); }
    // Yields 0 past the last character, so callers can test the current character without checking
    // atEnd first.
    juce::juce_wchar current() const { return atEnd() ? 0 : chars[(size_t)position]; }
    juce::String readNameAt (int start) const;
    // position counts from 0 and reported positions from 1: a cursor at index 4 is reported as 5.
    int currentPosition() const { return position + 1; }

    juce::String text;
    std::vector<juce::juce_wchar> chars;
    int position = 0;
    CompiledFormula program;
    int depth = 0;
    juce::String message;
    int errorPosition = 0;
    bool failed = false;
    juce::StringArray ownNames;
};
} // namespace qs::dsp::mathformula
