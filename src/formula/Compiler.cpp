/*
 * Translates formula text into a flat list of stack operations in one pass, with no syntax tree.
 * compile starts a recursive descent whose parse methods run from the loosest-binding operator to
 * the tightest, share one read position and emit an operation once its operands have been emitted,
 * so the program comes out in postfix order. A parsed expression leaves one value on the
 * evaluation stack. Operations are appended in emit, which also tracks the stack depth, folds
 * constants and enforces the limits. The first failure is kept, and false then travels back up to
 * compile.
 */
#include "formula/Compiler.h"

#include "formula/FormulaEvaluator.h"

#include <charconv>
#include <cwctype>

namespace qs::dsp::mathformula
{
namespace
{
struct FunctionInfo
{
    const char* name;
    int code;
    int arity; // -1: one or more
};

// Lookup is by name, so the order has no meaning and two names may share a code, as sign and sgn
// do. sum and avg carry opAdd because parseCall expands them into a chain of additions.
constexpr FunctionInfo functionTable[] = {
    {"sin", opSin, 1},     {"cos", opCos, 1},       {"tri", opTri, 1},     {"saw", opSaw, 1},
    {"sqr", opSqr, 1},     {"abs", opAbs, 1},       {"floor", opFloor, 1}, {"ceil", opCeil, 1},
    {"round", opRound, 1}, {"frac", opFrac, 1},     {"sign", opSign, 1},   {"exp", opExp, 1},
    {"log", opLog, 1},     {"sqrt", opSqrt, 1},     {"tanh", opTanh, 1},   {"asin", opAsin, 1},
    {"acos", opAcos, 1},   {"atan", opAtan, 1},     {"log2", opLog2, 1},   {"tan", opTan, 1},
    {"rint", opRint, 1},   {"sgn", opSign, 1},      {"sum", opAdd, -1},    {"avg", opAdd, -1},
    {"min", opMin, 2},     {"max", opMax, 2},       {"pow", opPower, 2},   {"mod", opModulo, 2},
    {"clamp", opClamp, 3}, {"if", opSelect, 3},     {"rand", opRandom, 0}, {"noise", opNoise, 1},
    {"xor", opBitXor, 2},  {"rem", opRemainder, 2},
};

// The index of a name is both the argument of opVariable and its bit in the 16-bit variableMask,
// so reordering changes what a program reads: lfo is index 3 and sets the bit of value 8.
constexpr const char* variableNames[numInputVariables] = {
    "t", "beat", "bar", "lfo", "step", "key", "env", "x", "y", "note", "vel", "age", "a", "b", "c", "d"};

const FunctionInfo* findFunction (const juce::String& name)
{
    for (const auto& f : functionTable)
        if (name == f.name)
            return &f;
    return nullptr;
}

int findVariable (const juce::String& name)
{
    for (int i = 0; i < numInputVariables; ++i)
        if (name == variableNames[i])
            return i;
    return -1;
}

bool isLanguageName (const juce::String& name)
{
    return name == "pi" || name == "e" || findVariable (name) >= 0 || findFunction (name) != nullptr;
}

bool isSpaceChar (juce::juce_wchar c)
{
    return std::iswspace ((wint_t)c) != 0;
}
bool isDigitChar (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}
bool isNameStart (juce::juce_wchar c)
{
    return c == '_' || std::iswalpha ((wint_t)c) != 0;
}
bool isNameChar (juce::juce_wchar c)
{
    return c == '_' || std::iswalnum ((wint_t)c) != 0;
}

const juce::String backquote = juce::String::charToString ((juce::juce_wchar)0x60);
} // namespace

Compiler::Compiler (const juce::String& formulaText) : text (formulaText)
{
    chars.reserve ((size_t)text.length());
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        chars.push_back (p.getAndAdvance());
    program.clear();
}

Compiler::~Compiler() = default;

// An instance serves one call, since neither position nor program is rewound here. result is left
// untouched on failure.
CheckResult Compiler::compile (CompiledFormula& result)
{
    // Parentheses and prefix operators recurse, and each such level consumes a character, so this
    // limit also bounds the recursion. The reported position is that of the first character too
    // many.
    if ((int)chars.size() > maxFormulaLength)
        return {false, "too long: at most " + juce::String (maxFormulaLength) + " characters",
                maxFormulaLength + 1};

    skipSpace();
    if (atEnd())
        return {false, "the formula is empty", 0};

    if (!parseSequence())
        return {false, message, errorPosition};

    skipSpace();
    // parseSequence stops at the first thing that cannot continue it, so leftovers surface here: 1
    // 2 reports the 2, and a surplus closing parenthesis is caught too.
    if (!atEnd())
        return {false, "unexpected '" + juce::String::charToString (current()) + "'", currentPosition()};

    program.valid = 1;
    std::int32_t seed = 0;
    if (readSeedAnnotation (text, seed))
    {
        program.seed = seed;
        program.hasSeed = 1;
    }
    result = program;
    return {true, {}, 0};
}

// Drops the value of a step before the next one starts, so the last step gives the result: v = 2,
// v * 3 becomes 2, store, discard, load, 3, multiply and leaves 6.
bool Compiler::parseSequence()
{
    if (!parseStep())
        return false;
    for (;;)
    {
        if (!(accept (",") || accept (";")))
            return true;
        // A trailing separator is allowed, at the end or before a closing parenthesis. The discard
        // has to wait for this test, or the last step's value would be dropped with nothing to
        // replace it.
        skipSpace();
        if (atEnd() || current() == ')')
            return true;
        if (!emitCode (opDiscard) || !parseStep())
            return false;
    }
}

// Looks ahead for a name followed by an assignment operator, and otherwise rewinds to start and
// parses an expression. The right side is again a step, so v = w = 2 gives both names 2.
bool Compiler::parseStep()
{
    skipSpace();
    const int start = position;
    if (!isNameStart (current()))
        return parseConditional();

    const auto name = readNameAt (start);
    position = start + name.length();

    static constexpr struct
    {
        const char* token;
        int code;
    } compoundOperators[] = {{">>>=", opShiftRightLogical},
                             {">>=", opShiftRight},
                             {"<<=", opShiftLeft},
                             {"+=", opAdd},
                             {"-=", opSubtract},
                             {"*=", opMultiply},
                             {"/=", opDivide},
                             {"%=", opModulo},
                             {"&=", opBitAnd},
                             {"|=", opBitOr}};

    const char* token = nullptr;
    int compoundCode = -1;
    for (const auto& candidate : compoundOperators)
    {
        if (peek (candidate.token))
        {
            token = candidate.token;
            compoundCode = candidate.code;
            break;
        }
    }
    // peek matches prefixes, so v == 1 has to be ruled out or it would be taken for an assignment.
    if (token == nullptr && peek ("=") && !peek ("=="))
        token = "=";

    if (token == nullptr)
    {
        position = start;
        return parseConditional();
    }

    if (isLanguageName (name))
        return fail ("'" + name + "' is a name of the language and cannot be given a value", start + 1);

    if (compoundCode >= 0 && !ownNames.contains (name))
        return fail ("'" + name + "' has no value yet to change", start + 1);

    accept (token);
    // The old value goes below the right side because the operands are taken in order: v -= 2
    // becomes load v, 2, subtract, store v.
    if (compoundCode >= 0 && !emit ({opLoad, (std::uint8_t)ownNames.indexOf (name), 0.0}))
        return false;

    if (!parseStep())
        return false;

    if (compoundCode >= 0 && !emitCode (compoundCode))
        return false;

    // Looked up after the right side, which may itself have added names: in v = w = 1, starting
    // with no names, w gets index 0 and v index 1. A new name is therefore still unknown inside
    // its own first value, so v = v + 1 fails.
    auto index = ownNames.indexOf (name);
    if (index < 0)
    {
        if (ownNames.size() >= maxOwnNames)
            return fail ("at most " + juce::String (maxOwnNames) + " names of your own", start + 1);
        ownNames.add (name);
        index = ownNames.size() - 1;
    }
    return emit ({opStore, (std::uint8_t)index, 0.0});
}

// No jump is emitted: the condition and both branches are computed, and opSelect reduces the three
// values to one. The last part recurses, so p ? 1 : q ? 2 : 3 groups as p ? 1 : (q ? 2 : 3).
bool Compiler::parseConditional()
{
    if (!parseLogicalOr())
        return false;
    if (!accept ("?"))
        return true;
    if (!parseConditional())
        return false;
    if (!accept (":"))
        return fail ("expected ':' to finish '? :'", currentPosition());
    return parseConditional() && emitCode (opSelect);
}

// Emits an operator right after its right operand, which groups to the left: 8 - 3 - 2 becomes 8,
// 3, subtract, 2, subtract and gives 3. The first matching entry wins, so a longer token must
// stand before its own prefix, as <= before <. unless blocks a match that is really the start of
// another level's operator, as | in ||.
bool Compiler::parseLeftAssociative (bool (Compiler::*operand)(),
                                     std::initializer_list<BinaryOperator> operators)
{
    if (!(this->*operand)())
        return false;
    for (;;)
    {
        int code = -1;
        for (const auto& candidate : operators)
        {
            if (peek (candidate.token) && (candidate.unless == nullptr || !peek (candidate.unless)))
            {
                accept (candidate.token);
                code = candidate.code;
                break;
            }
        }
        if (code < 0)
            return true;
        if (!(this->*operand)() || !emitCode (code))
            return false;
    }
}

// Like &&, this computes both sides; the right one is not skipped when the left one decides.
bool Compiler::parseLogicalOr()
{
    return parseLeftAssociative (&Compiler::parseLogicalAnd, {{"||", opOr}});
}
bool Compiler::parseLogicalAnd()
{
    return parseLeftAssociative (&Compiler::parseBitOr, {{"&&", opAnd}});
}
bool Compiler::parseBitOr()
{
    return parseLeftAssociative (&Compiler::parseBitAnd, {{"|", opBitOr, "||"}});
}
bool Compiler::parseBitAnd()
{
    return parseLeftAssociative (&Compiler::parseEquality, {{"&", opBitAnd, "&&"}});
}

bool Compiler::parseEquality()
{
    return parseLeftAssociative (&Compiler::parseComparison, {{"==", opEqual}, {"!=", opNotEqual}});
}

bool Compiler::parseComparison()
{
    return parseLeftAssociative (
        &Compiler::parseShift,
        {{"<=", opLessEqual}, {">=", opGreaterEqual}, {"<", opLess}, {">", opGreater}});
}

bool Compiler::parseShift()
{
    return parseLeftAssociative (&Compiler::parseSum,
                                 {{">>>", opShiftRightLogical}, {">>", opShiftRight}, {"<<", opShiftLeft}});
}

bool Compiler::parseSum()
{
    return parseLeftAssociative (&Compiler::parseProduct, {{"+", opAdd}, {"-", opSubtract}});
}

bool Compiler::parseProduct()
{
    return parseLeftAssociative (&Compiler::parseUnary,
                                 {{"*", opMultiply}, {"/", opDivide}, {"%", opModulo}});
}

// A sign applies to the result of a power, not to its base: -2 ^ 2 is -(2 ^ 2), or -4.
bool Compiler::parseUnary()
{
    if (accept ("-"))
        return parseUnary() && emitCode (opNegate);
    if (accept ("+"))
        return parseUnary();
    if (peek ("!") && !peek ("!="))
    {
        accept ("!");
        return parseUnary() && emitCode (opNot);
    }
    if (accept ("~"))
        return parseUnary() && emitCode (opBitNot);
    return parsePower();
}

bool Compiler::parsePower()
{
    if (!parsePrimary())
        return false;
    // The exponent goes back to parseUnary, which allows 2 ^ -1 and groups to the right: 2 ^ 3 ^ 2
    // is 2 ^ 9, or 512.
    if (accept ("^") || accept ("**"))
        return parseUnary() && emitCode (opPower);
    return true;
}

bool Compiler::parsePrimary()
{
    skipSpace();
    if (atEnd())
        return fail ("the formula ends too early", (int)chars.size() + 1);

    const auto c = current();
    if (c == '(')
    {
        // Parentheses hold a whole sequence, which makes them the way to assign inside an
        // expression: (v = 2, v * 3) + 1 gives 7.
        ++position;
        if (!parseSequence())
            return false;
        if (!accept (")"))
            return fail ("missing ')'", currentPosition());
        return true;
    }
    if (c == '[')
        return parseList();
    if (isDigitChar (c) || c == '.')
        return parseNumber();
    if (isNameStart (c))
        return parseName();
    return fail ("unexpected '" + juce::String::charToString (c) + "'", currentPosition());
}

bool Compiler::parseNumber()
{
    const int start = position;
    const int size = (int)chars.size();
    int dots = 0;
    int digits = 0;
    while (position < size && (isDigitChar (chars[(size_t)position]) || chars[(size_t)position] == '.'))
    {
        if (chars[(size_t)position] == '.')
            ++dots;
        else
            ++digits;
        ++position;
    }
    if (position < size && (chars[(size_t)position] == 'e' || chars[(size_t)position] == 'E'))
    {
        int p = position + 1;
        if (p < size && (chars[(size_t)p] == '+' || chars[(size_t)p] == '-'))
            ++p;
        // An e counts as an exponent only when a digit follows, after an optional sign: 2e-3 is
        // 0.002, while 2e ends the number at 2 and leaves the e unread.
        if (p < size && isDigitChar (chars[(size_t)p]))
        {
            while (p < size && isDigitChar (chars[(size_t)p]))
                ++p;
            position = p;
        }
    }

    std::string token;
    for (int i = start; i < position; ++i)
        token.push_back ((char)chars[(size_t)i]);

    double value = 0.0;
    const auto parsed = std::from_chars (token.data(), token.data() + token.size(), value);
    const bool readWhole = parsed.ptr == token.data() + token.size();
    if (dots > 1 || digits == 0 || !readWhole ||
        (parsed.ec != std::errc() && parsed.ec != std::errc::result_out_of_range))
        return fail ("'" + juce::String (token) + "' is not a number", start + 1);

    // Beyond the range of a double the decimal reading is an infinity or 0.
    if (parsed.ec == std::errc::result_out_of_range)
        value = juce::String (token).getDoubleValue();

    return emit ({opConstant, 0, value});
}

bool Compiler::parseName()
{
    const int start = position;
    const auto name = readNameAt (start);
    position = start + name.length();

    const int afterName = position;
    skipSpace();
    if (current() == '(')
        return parseCall (name, start);
    position = afterName;

    if (name == "pi")
        return emit ({opConstant, 0, 3.141592653589793});
    if (name == "e")
        return emit ({opConstant, 0, 2.718281828459045});

    // Own names can be tested after the variables without a clash, because parseStep refuses to
    // assign to a name of the language.
    if (const auto variable = findVariable (name); variable >= 0)
    {
        program.variableMask = (std::uint16_t) (program.variableMask | (1u << variable));
        return emit ({opVariable, (std::uint8_t)variable, 0.0});
    }

    if (const auto own = ownNames.indexOf (name); own >= 0)
        return emit ({opLoad, (std::uint8_t)own, 0.0});

    if (findFunction (name) != nullptr)
        return fail ("'" + name + "' is a function: write " + name + "(...)", start + 1);

    if (peek ("=") && !peek ("=="))
        return fail ("'" + name +
                         "' cannot be given a value here: a name is given one as a step of its own, " +
                         backquote + name + " = ...," + backquote,
                     start + 1);

    return fail ("unknown name '" + name + "' -- a name of your own needs a value before it is used: " +
                     backquote + name + " = ..., " + backquote,
                 start + 1);
}

// Comma-separated expressions up to and including the closing token.
bool Compiler::parseItems (const char* closing, const char* failureMessage, int& count)
{
    // Items are conditionals, not steps, because the comma separates items here; an assignment as
    // an argument needs its own parentheses. After a comma another item must follow, so a trailing
    // one fails.
    for (;;)
    {
        if (!parseConditional())
            return false;
        ++count;
        if (accept (","))
            continue;
        if (accept (closing))
            return true;
        return fail (failureMessage, currentPosition());
    }
}

bool Compiler::parseCall (const juce::String& name, int nameStart)
{
    const auto* function = findFunction (name);
    if (function == nullptr)
    {
        if (findVariable (name) >= 0)
            return fail ("'" + name + "' is not a function", nameStart + 1);
        return fail ("unknown function '" + name + "'", nameStart + 1);
    }

    accept ("(");
    int count = 0;
    if (!accept (")") && !parseItems (")", "expected ',' or ')'", count))
        return false;

    if (function->arity < 0)
    {
        if (count < 1)
            return fail ("'" + name + "' takes 1 argument or more", nameStart + 1);
        // The arguments are already on the stack, so n of them take n - 1 additions: avg(1, 2, 3)
        // adds twice to reach 6, then divides by the constant 3 and gives 2.
        for (int i = 1; i < count; ++i)
            if (!emitCode (opAdd))
                return false;
        if (name == "avg" && count >= 2)
            return emit ({opConstant, 0, (double)count}) && emitCode (opDivide);
        return true;
    }

    if (count != function->arity)
        return fail ("'" + name + "' takes " +
                         (function->arity == 1 ? juce::String ("1 argument")
                                               : juce::String (function->arity) + " arguments"),
                     nameStart + 1);

    if (function->code == opRandom)
        program.usesRandom = 1;
    if (function->code == opNoise)
        program.usesNoise = 1;
    return emitCode (function->code);
}

bool Compiler::parseList()
{
    const int listStart = position;
    ++position;
    int count = 0;
    if (!parseItems ("]", "expected ',' or ']' in the list", count))
        return false;
    if (!accept ("["))
        return fail ("a list needs an index after it: [a, b, c][i]", listStart + 1);
    if (!parseConditional())
        return false;
    if (!accept ("]"))
        return fail ("missing ']' after the index", currentPosition());
    // The index lies on top of the items, and the argument tells how many items are below it: [4,
    // 5, 6][1] gives a pick with argument 3, which takes four values and leaves one.
    return emit ({opPick, (std::uint8_t)count, 0.0});
}

bool Compiler::emit (Operation operation)
{
    if (failed)
        return false;

    const int code = operation.code;
    int takes = 0;
    if (code == opPick)
        takes = operation.argument + 1;
    else if (code == opStore || code == opDiscard)
        takes = 1;
    else if (code == opLoad)
        takes = 0;
    else
        takes = getOperandCount (code);

    // depth is the stack height after this operation: an addition takes two and leaves one, a
    // store puts its value back, a discard leaves nothing. Folding does not alter it, since the
    // constant stands for the same single result.
    depth += (code == opDiscard ? 0 : 1) - takes;
    if (depth > maxStackDepth)
        return fail ("too deeply nested", currentPosition());

    // opPick can take more than the three operands passed to applyOperation, opStore has to stay
    // in the program to set its name, and opDiscard has no result to put in place of its operand.
    const bool foldable =
        takes >= 1 && code != opNoise && code != opPick && code != opStore && code != opDiscard;
    if (foldable && program.count >= takes)
    {
        bool allConstant = true;
        // In postfix order, trailing constants are exactly the operands. Only neighbours are seen:
        // t + 2 * 3 folds to t + 6, but t + 2 + 3 keeps both additions, since the second finds an
        // addition before the 3.
        for (int i = program.count - takes; i < program.count; ++i)
            allConstant = allConstant && program.operations[i].code == opConstant;

        if (allConstant)
        {
            double operands[3] = {};
            for (int i = 0; i < takes; ++i)
            {
                auto& removed = program.operations[program.count - takes + i];
                operands[i] = removed.constant;
                removed = {};
            }
            program.count = (std::uint16_t) (program.count - takes);
            operation = {opConstant, 0, applyOperation (code, operands[0], operands[1], operands[2])};
        }
    }

    // Tested after folding, so constants that were merged away do not count against the limit.
    if (program.count >= maxOperations)
        return fail ("too complex: at most " + juce::String (maxOperations) + " steps", currentPosition());

    program.operations[program.count] = operation;
    program.count = (std::uint16_t) (program.count + 1);
    return true;
}

bool Compiler::emitCode (int code)
{
    return emit ({(std::uint8_t)code, 0, 0.0});
}

void Compiler::skipSpace()
{
    const int size = (int)chars.size();
    while (position < size)
    {
        const auto c = chars[(size_t)position];
        if (isSpaceChar (c))
        {
            ++position;
        }
        else if (c == '/' && position + 1 < size && chars[(size_t)position + 1] == '/')
        {
            // Stops at the line end, which the outer loop then skips as space. Two slashes start a
            // comment even between operands, so 4 // 2 is just 4.
            while (position < size && chars[(size_t)position] != '\n' && chars[(size_t)position] != '\r')
                ++position;
        }
        else
        {
            break;
        }
    }
}

// Skips space before comparing, so position may move even when the result is false; callers that
// need the old place save it first. A match is a plain prefix: = also matches ==.
bool Compiler::peek (const char* token)
{
    skipSpace();
    const int size = (int)chars.size();
    int p = position;
    for (auto* t = token; *t != 0; ++t, ++p)
        if (p >= size || chars[(size_t)p] != (juce::juce_wchar) (unsigned char)*t)
            return false;
    return true;
}

bool Compiler::accept (const char* token)
{
    if (!peek (token))
        return false;
    position += (int)std::strlen (token);
    return true;
}

// Keeps the first message and ignores later ones, so callers further up cannot overwrite the
// original cause. The constant false lets them fail and return in one statement.
bool Compiler::fail (const juce::String& failureMessage, int position1Based)
{
    if (!failed)
    {
        failed = true;
        message = failureMessage;
        errorPosition = position1Based;
    }
    return false;
}

// Leaves position alone and returns an empty string where no name starts.
juce::String Compiler::readNameAt (int start) const
{
    juce::String name;
    int p = start;
    const int size = (int)chars.size();
    if (p < size && isNameStart (chars[(size_t)p]))
    {
        while (p < size && isNameChar (chars[(size_t)p]))
            name += juce::String::charToString (chars[(size_t)p++]);
    }
    return name;
}
} // namespace qs::dsp::mathformula
