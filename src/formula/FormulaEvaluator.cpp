/*
 * Runs compiled formulas on a small stack machine and computes single operations on plain numbers.
 * evaluate walks the program's operations in order and hands the codes without a case of their own
 * to the helpers for one, two or three operands; applyOperation reaches the same helpers without a
 * program. Errors travel through the arithmetic as NaN or infinity, and evaluate turns a final
 * result that is not finite into 0.
 */
#include "formula/FormulaEvaluator.h"

namespace qs::dsp::mathformula
{
namespace
{
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

inline double truth (bool b) noexcept
{
    return b ? 1.0 : 0.0;
}
inline double frac (double a) noexcept
{
    return a - std::floor (a);
}

// The result takes the sign of b, where std::fmod follows a: for a = -1 and b = 3 fmod gives -1,
// the signs differ, and adding 3 gives 2. The test for a zero remainder matters too, as 6 and -3
// would otherwise give -3 and not 0.
inline double flooredModulo (double a, double b) noexcept
{
    if (b == 0.0)
        return nan;
    auto r = std::fmod (a, b);
    if (r != 0.0 && ((r < 0.0) != (b < 0.0)))
        r += b;
    return r;
}

inline double truncatedRemainder (double a, double b) noexcept
{
    return b == 0.0 ? nan : std::fmod (a, b);
}

inline double roundHalfEven (double a) noexcept
{
    if (std::abs (a - std::trunc (a)) == 0.5)
        return 2.0 * std::round (a / 2.0);
    return std::round (a);
}

inline double signOf (double a) noexcept
{
    return a > 0.0 ? 1.0 : (a < 0.0 ? -1.0 : 0.0);
}

inline double unary (int code, double a) noexcept
{
    switch (code)
    {
    case opNegate:
        return -a;
    case opNot:
        return truth (!isTrue (a));
    case opSin:
        return std::sin (a);
    case opCos:
        return std::cos (a);
    // One cycle per unit of a, in phase with a sine: 0 at a = 0, 1 at 0.25 and -1 at 0.75.
    case opTri:
        return 1.0 - 4.0 * std::abs (frac (a + 0.25) - 0.5);
    case opSaw:
        return 2.0 * frac (a) - 1.0;
    case opSqr:
        return frac (a) < 0.5 ? 1.0 : -1.0;
    case opAbs:
        return std::abs (a);
    case opFloor:
        return std::floor (a);
    case opCeil:
        return std::ceil (a);
    case opRound:
        return std::round (a);
    case opFrac:
        return frac (a);
    case opSign:
        return signOf (a);
    case opExp:
        return std::exp (a);
    case opLog:
        return std::log (a);
    case opSqrt:
        return std::sqrt (a);
    case opTanh:
        return std::tanh (a);
    case opAsin:
        return std::asin (a);
    case opAcos:
        return std::acos (a);
    case opAtan:
        return std::atan (a);
    case opLog2:
        return std::log2 (a);
    case opTan:
        return std::tan (a);
    case opRint:
        return roundHalfEven (a);
    case opBitNot:
        return static_cast<double> (~toInt32 (a));
    default:
        return nan;
    }
}

inline double binary (int code, double a, double b) noexcept
{
    switch (code)
    {
    case opAdd:
        return a + b;
    case opSubtract:
        return a - b;
    case opMultiply:
        return a * b;
    case opDivide:
        return a / b;
    case opModulo:
        return flooredModulo (a, b);
    case opPower:
        return std::pow (a, b);
    case opLess:
        return truth (a < b);
    case opLessEqual:
        return truth (a <= b);
    case opGreater:
        return truth (a > b);
    case opGreaterEqual:
        return truth (a >= b);
    case opEqual:
        return truth (a == b);
    case opNotEqual:
        return truth (a != b);
    case opAnd:
        return truth (isTrue (a) && isTrue (b));
    case opOr:
        return truth (isTrue (a) || isTrue (b));
    case opMin:
        return b < a ? b : a;
    case opMax:
        return b > a ? b : a;
    case opBitAnd:
        return static_cast<double> (toInt32 (a) & toInt32 (b));
    case opBitOr:
        return static_cast<double> (toInt32 (a) | toInt32 (b));
    case opBitXor:
        return static_cast<double> (toInt32 (a) ^ toInt32 (b));
    // The shift runs on unsigned bits, so that a negative a or a bit moved into the sign place is
    // well defined; 1 shifted by 31 gives -2147483648.
    case opShiftLeft:
        return static_cast<double> (
            static_cast<std::int32_t> (static_cast<std::uint32_t> (toInt32 (a)) << toShiftCount (b)));
    case opShiftRight:
        return static_cast<double> (toInt32 (a) >> toShiftCount (b));
    case opShiftRightLogical:
        return static_cast<double> (static_cast<std::uint32_t> (toInt32 (a)) >> toShiftCount (b));
    case opRemainder:
        return truncatedRemainder (a, b);
    default:
        return nan;
    }
}

inline double ternary (int code, double a, double b, double c) noexcept
{
    // Both b and c are already computed when the choice is made, so a random draw in the branch
    // not taken still advances the random state.
    if (code == opSelect)
        return isTrue (a) ? b : c;
    // The upper limit c is applied last and wins if the limits cross: a = 5, b = 8, c = 2 gives 2.
    if (code == opClamp)
    {
        const auto m = b > a ? b : a;
        return m > c ? c : m;
    }
    return nan;
}
} // namespace

int getOperandCount (int code) noexcept
{
    switch (code)
    {
    case opConstant:
    case opVariable:
    case opRandom:
        return 0;
    case opNegate:
    case opNot:
    case opNoise:
    case opBitNot:
        return 1;
    case opSelect:
    case opClamp:
        return 3;
    default:
        // Relies on opSin to opRint being one unbroken run of single-operand codes. Codes such as
        // opPick and opStore also end up here with 2, so callers sort them out first.
        return (code >= opSin && code <= opRint) ? 1 : 2;
    }
}

double applyOperation (int code, double a, double b, double c) noexcept
{
    switch (code)
    {
    case opConstant:
    case opVariable:
    case opRandom:
    case opNoise:
    case opPick:
    case opStore:
    case opLoad:
    case opDiscard:
        return nan;
    default:
        break;
    }
    switch (getOperandCount (code))
    {
    case 1:
        return unary (code, a);
    case 2:
        return binary (code, a, b);
    default:
        return ternary (code, a, b, c);
    }
}

// The top of the stack lives in acc, the values below it in stack[1..].
double evaluate (const CompiledFormula& program, const FormulaInputs& inputs,
                 std::uint32_t& randomState) noexcept
{
    if (program.valid == 0 || program.count == 0)
        return 0.0;

    // The compiler guarantees that a program stores an own name before it loads it, so the slots
    // need no clearing (a block clear would cost more than a short formula).
    double names[maxOwnNames];
    double stack[maxStackDepth + 2];
    double* below = stack; // stack[0] takes the empty accumulator of the first push
    double acc = 0.0;

    std::uint64_t noiseHash = 0;
    // A seed set by the program takes precedence over the one from the inputs. One hash serves
    // every opNoise of this run.
    if (program.usesNoise != 0)
        noiseHash = hashSeed (program.hasSeed != 0 ? static_cast<std::uint32_t> (program.seed) : inputs.seed);

    const auto* op = program.operations;
    const auto* const end = op + (program.count > maxOperations ? maxOperations : program.count);
    const double* const values = inputs.values;

    // Moves the old top to memory and puts v in acc. After pushes of a and b, acc holds b,
    // stack[2] holds a and stack[1] the starting 0.0, so a depth of n uses stack[1] to stack[n].
    auto push = [&] (double v)
    {
        *++below = acc;
        acc = v;
    };
    auto pop = [&] { return *below--; };

    for (; op != end; ++op)
    {
        switch (op->code)
        {
        case opConstant:
            push (op->constant);
            break;
        case opVariable:
            push (values[op->argument & 15]);
            break;
        case opAdd:
            acc = pop() + acc;
            break;
        case opSubtract:
            acc = pop() - acc;
            break;
        case opMultiply:
            acc = pop() * acc;
            break;
        case opDivide:
            acc = pop() / acc;
            break;
        case opNegate:
            acc = -acc;
            break;
        case opSin:
            acc = std::sin (acc);
            break;
        case opCos:
            acc = std::cos (acc);
            break;
        case opTanh:
            acc = std::tanh (acc);
            break;
        case opRandom:
            push (nextRandom (randomState));
            break;
        case opNoise:
            acc = valueNoise (acc, noiseHash);
            break;
        // The n list values lie below the index, which is in acc. With n = 3, below points at the
        // third value and moves back 2 to reach the first; the last decrement then drops that one
        // too, so four values become one.
        case opPick:
        {
            const int n = op->argument;
            below -= n - 1; // the first list value is now below[0]
            acc = pickFromList (below, n, acc);
            --below;
            break;
        }
        // The stored value also stays in acc; removing it takes an opDiscard.
        case opStore:
            names[op->argument & 15] = acc;
            break;
        case opLoad:
            push (names[op->argument & 15]);
            break;
        case opDiscard:
            acc = pop();
            break;
        default:
            // opDiscard is the highest code, so a larger number is no known operation and ends the
            // run with 0. A code added after it needs this bound moved.
            if (op->code > opDiscard)
                return 0.0;
            switch (getOperandCount (op->code))
            {
            case 1:
                acc = unary (op->code, acc);
                break;
            case 2:
            {
                const double a = pop();
                acc = binary (op->code, a, acc);
                break;
            }
            default:
            {
                const double b = pop();
                const double a = pop();
                acc = ternary (op->code, a, b, acc);
                break;
            }
            }
            break;
        }
    }

    // Covers results such as 1 / 0 or the logarithm of -1. Inside the formula such values stay as
    // they are, so atan of 1 / 0 still gives about 1.57.
    return std::isfinite (acc) ? acc : 0.0;
}
} // namespace qs::dsp::mathformula
