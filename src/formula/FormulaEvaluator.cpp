#include "formula/FormulaEvaluator.h"

namespace qs::dsp::mathformula
{
namespace
{
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

inline double truth (bool b) noexcept { return b ? 1.0 : 0.0; }
inline double frac (double a) noexcept { return a - std::floor (a); }

inline double flooredModulo (double a, double b) noexcept
{
    if (b == 0.0)
        return nan;
    auto r = std::fmod (a, b);
    if (r != 0.0 && ((r < 0.0) != (b < 0.0)))
        r += b;
    return r;
}

inline double truncatedRemainder (double a, double b) noexcept { return b == 0.0 ? nan : std::fmod (a, b); }

inline double roundHalfEven (double a) noexcept
{
    if (std::abs (a - std::trunc (a)) == 0.5)
        return 2.0 * std::round (a / 2.0);
    return std::round (a);
}

inline double signOf (double a) noexcept { return a > 0.0 ? 1.0 : (a < 0.0 ? -1.0 : 0.0); }

inline double unary (int code, double a) noexcept
{
    switch (code)
    {
        case opNegate: return -a;
        case opNot: return truth (! isTrue (a));
        case opSin: return std::sin (a);
        case opCos: return std::cos (a);
        case opTri: return 1.0 - 4.0 * std::abs (frac (a + 0.25) - 0.5);
        case opSaw: return 2.0 * frac (a) - 1.0;
        case opSqr: return frac (a) < 0.5 ? 1.0 : -1.0;
        case opAbs: return std::abs (a);
        case opFloor: return std::floor (a);
        case opCeil: return std::ceil (a);
        case opRound: return std::round (a);
        case opFrac: return frac (a);
        case opSign: return signOf (a);
        case opExp: return std::exp (a);
        case opLog: return std::log (a);
        case opSqrt: return std::sqrt (a);
        case opTanh: return std::tanh (a);
        case opAsin: return std::asin (a);
        case opAcos: return std::acos (a);
        case opAtan: return std::atan (a);
        case opLog2: return std::log2 (a);
        case opTan: return std::tan (a);
        case opRint: return roundHalfEven (a);
        case opBitNot: return static_cast<double> (~toInt32 (a));
        default: return nan;
    }
}

inline double binary (int code, double a, double b) noexcept
{
    switch (code)
    {
        case opAdd: return a + b;
        case opSubtract: return a - b;
        case opMultiply: return a * b;
        case opDivide: return a / b;
        case opModulo: return flooredModulo (a, b);
        case opPower: return std::pow (a, b);
        case opLess: return truth (a < b);
        case opLessEqual: return truth (a <= b);
        case opGreater: return truth (a > b);
        case opGreaterEqual: return truth (a >= b);
        case opEqual: return truth (a == b);
        case opNotEqual: return truth (a != b);
        case opAnd: return truth (isTrue (a) && isTrue (b));
        case opOr: return truth (isTrue (a) || isTrue (b));
        case opMin: return b < a ? b : a;
        case opMax: return b > a ? b : a;
        case opBitAnd: return static_cast<double> (toInt32 (a) & toInt32 (b));
        case opBitOr: return static_cast<double> (toInt32 (a) | toInt32 (b));
        case opBitXor: return static_cast<double> (toInt32 (a) ^ toInt32 (b));
        case opShiftLeft:
            return static_cast<double> (
                static_cast<std::int32_t> (static_cast<std::uint32_t> (toInt32 (a)) << toShiftCount (b)));
        case opShiftRight: return static_cast<double> (toInt32 (a) >> toShiftCount (b));
        case opShiftRightLogical:
            return static_cast<double> (static_cast<std::uint32_t> (toInt32 (a)) >> toShiftCount (b));
        case opRemainder: return truncatedRemainder (a, b);
        default: return nan;
    }
}

inline double ternary (int code, double a, double b, double c) noexcept
{
    if (code == opSelect)
        return isTrue (a) ? b : c;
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
        case opRandom: return 0;
        case opNegate:
        case opNot:
        case opNoise:
        case opBitNot: return 1;
        case opSelect:
        case opClamp: return 3;
        default: return (code >= opSin && code <= opRint) ? 1 : 2;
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
        case opDiscard: return nan;
        default: break;
    }
    switch (getOperandCount (code))
    {
        case 1: return unary (code, a);
        case 2: return binary (code, a, b);
        default: return ternary (code, a, b, c);
    }
}

// The top of the stack lives in acc, the values below it in stack[1..].
double evaluate (const CompiledFormula& program, const FormulaInputs& inputs, std::uint32_t& randomState) noexcept
{
    if (program.valid == 0 || program.count == 0)
        return 0.0;

    // The compiler guarantees that a program stores an own name before it loads it, so the slots
    // need no clearing (a block clear would cost more than a short formula).
    double names[maxOwnNames];
    double stack[maxStackDepth + 2];
    double* sp = stack;
    double acc = 0.0;

    std::uint64_t noiseHash = 0;
    if (program.usesNoise != 0)
        noiseHash = hashSeed (program.hasSeed != 0 ? static_cast<std::uint32_t> (program.seed) : inputs.seed);

    const auto* op = program.operations;
    const auto* const end = op + (program.count > maxOperations ? maxOperations : program.count);
    const double* const values = inputs.values;

#define QS_PUSH(v)                                                                                                     \
    do                                                                                                                 \
    {                                                                                                                  \
        *++sp = acc;                                                                                                   \
        acc = (v);                                                                                                     \
    } while (0)
#define QS_BINARY(expr)                                                                                                \
    do                                                                                                                 \
    {                                                                                                                  \
        const double a = *sp--;                                                                                        \
        const double b = acc;                                                                                          \
        acc = (expr);                                                                                                  \
    } while (0)
#define QS_UNARY(expr)                                                                                                 \
    do                                                                                                                 \
    {                                                                                                                  \
        const double a = acc;                                                                                          \
        acc = (expr);                                                                                                  \
    } while (0)

#define QS_CASE(c) case c:
#define QS_NEXT()                                                                                                      \
    do                                                                                                                 \
    {                                                                                                                  \
        if (++op == end)                                                                                               \
            goto finished;                                                                                             \
        goto next;                                                                                                     \
    } while (0)
next:
    switch (op->code)
    {
    QS_CASE (0) QS_PUSH (op->constant); QS_NEXT();
    QS_CASE (1) QS_PUSH (values[op->argument & 15]); QS_NEXT();
    QS_CASE (2) QS_UNARY (-a); QS_NEXT();
    QS_CASE (3) QS_UNARY (truth (! isTrue (a))); QS_NEXT();
    QS_CASE (4) QS_BINARY (a + b); QS_NEXT();
    QS_CASE (5) QS_BINARY (a - b); QS_NEXT();
    QS_CASE (6) QS_BINARY (a * b); QS_NEXT();
    QS_CASE (7) QS_BINARY (a / b); QS_NEXT();
    QS_CASE (8) QS_BINARY (flooredModulo (a, b)); QS_NEXT();
    QS_CASE (9) QS_BINARY (std::pow (a, b)); QS_NEXT();
    QS_CASE (10) QS_BINARY (truth (a < b)); QS_NEXT();
    QS_CASE (11) QS_BINARY (truth (a <= b)); QS_NEXT();
    QS_CASE (12) QS_BINARY (truth (a > b)); QS_NEXT();
    QS_CASE (13) QS_BINARY (truth (a >= b)); QS_NEXT();
    QS_CASE (14) QS_BINARY (truth (a == b)); QS_NEXT();
    QS_CASE (15) QS_BINARY (truth (a != b)); QS_NEXT();
    QS_CASE (16) QS_BINARY (truth (isTrue (a) && isTrue (b))); QS_NEXT();
    QS_CASE (17) QS_BINARY (truth (isTrue (a) || isTrue (b))); QS_NEXT();
    QS_CASE (18)
    {
        const double c = acc;
        const double b = *sp--;
        const double a = *sp--;
        acc = isTrue (a) ? b : c;
        QS_NEXT();
    }
    QS_CASE (19) QS_UNARY (std::sin (a)); QS_NEXT();
    QS_CASE (20) QS_UNARY (std::cos (a)); QS_NEXT();
    QS_CASE (21) QS_UNARY (unary (opTri, a)); QS_NEXT();
    QS_CASE (22) QS_UNARY (2.0 * frac (a) - 1.0); QS_NEXT();
    QS_CASE (23) QS_UNARY (frac (a) < 0.5 ? 1.0 : -1.0); QS_NEXT();
    QS_CASE (24) QS_UNARY (std::abs (a)); QS_NEXT();
    QS_CASE (25) QS_UNARY (std::floor (a)); QS_NEXT();
    QS_CASE (26) QS_UNARY (std::ceil (a)); QS_NEXT();
    QS_CASE (27) QS_UNARY (std::round (a)); QS_NEXT();
    QS_CASE (28) QS_UNARY (frac (a)); QS_NEXT();
    QS_CASE (29) QS_UNARY (signOf (a)); QS_NEXT();
    QS_CASE (30) QS_UNARY (std::exp (a)); QS_NEXT();
    QS_CASE (31) QS_UNARY (std::log (a)); QS_NEXT();
    QS_CASE (32) QS_UNARY (std::sqrt (a)); QS_NEXT();
    QS_CASE (33) QS_UNARY (std::tanh (a)); QS_NEXT();
    QS_CASE (34) QS_UNARY (std::asin (a)); QS_NEXT();
    QS_CASE (35) QS_UNARY (std::acos (a)); QS_NEXT();
    QS_CASE (36) QS_UNARY (std::atan (a)); QS_NEXT();
    QS_CASE (37) QS_UNARY (std::log2 (a)); QS_NEXT();
    QS_CASE (38) QS_UNARY (std::tan (a)); QS_NEXT();
    QS_CASE (39) QS_UNARY (roundHalfEven (a)); QS_NEXT();
    QS_CASE (40) QS_BINARY (b < a ? b : a); QS_NEXT();
    QS_CASE (41) QS_BINARY (b > a ? b : a); QS_NEXT();
    QS_CASE (42)
    {
        const double c = acc;
        const double b = *sp--;
        const double a = *sp--;
        acc = ternary (opClamp, a, b, c);
        QS_NEXT();
    }
    QS_CASE (43) QS_PUSH (nextRandom (randomState)); QS_NEXT();
    QS_CASE (44) QS_UNARY (valueNoise (a, noiseHash)); QS_NEXT();
    QS_CASE (45) QS_BINARY (binary (opBitAnd, a, b)); QS_NEXT();
    QS_CASE (46) QS_BINARY (binary (opBitOr, a, b)); QS_NEXT();
    QS_CASE (47) QS_BINARY (binary (opBitXor, a, b)); QS_NEXT();
    QS_CASE (48) QS_BINARY (binary (opShiftLeft, a, b)); QS_NEXT();
    QS_CASE (49) QS_BINARY (binary (opShiftRight, a, b)); QS_NEXT();
    QS_CASE (50) QS_BINARY (binary (opShiftRightLogical, a, b)); QS_NEXT();
    QS_CASE (51) QS_UNARY (unary (opBitNot, a)); QS_NEXT();
    QS_CASE (52) QS_BINARY (truncatedRemainder (a, b)); QS_NEXT();
    QS_CASE (53)
    {
        const int n = op->argument;
        const double index = acc;
        sp -= n;
        acc = pickFromList (sp + 1, n, index);
        QS_NEXT();
    }
    QS_CASE (54) names[op->argument & 15] = acc; QS_NEXT();
    QS_CASE (55) QS_PUSH (names[op->argument & 15]); QS_NEXT();
    QS_CASE (56) acc = *sp--; QS_NEXT();
    default:
        return 0.0;
    }

finished:
    return std::isfinite (acc) ? acc : 0.0;

#undef QS_PUSH
#undef QS_BINARY
#undef QS_UNARY
#undef QS_CASE
#undef QS_NEXT
}
} // namespace qs::dsp::mathformula
