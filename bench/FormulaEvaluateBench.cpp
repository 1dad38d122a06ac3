// Per-evaluation cost of the formula evaluator, side by side with muparser on the same expressions.
#include <benchmark/benchmark.h>

#include "formula/MathFormula.h"

#if TORMIVEX2_HAVE_MUPARSER
#include <muParser.h>
#endif

#include <memory>
#include <string>

namespace
{
using namespace qs::dsp::mathformula;

// The same text is valid in both languages: variables t, x, a, b, c and plain arithmetic.
std::string hundredOperations()
{
    // 100 binary operations over variables only, so that no constant folding shortens it.
    const char* ops[] = {"*", "+", "-", "*", "+", "/"};
    const char* vars[] = {"a", "x", "b", "c", "x", "a", "b"};
    std::string text = "x";
    for (int i = 0; i < 100; ++i)
        text += std::string (ops[i % 6]) + vars[i % 7];
    return text;
}

const std::string sineLfo = "sin(2*3.141592653589793*t*a)";
const std::string tanhShaper = "tanh(x*(1 + 19*a))";

const std::string& expressionFor (int which)
{
    static const std::string hundred = hundredOperations();
    return which == 0 ? sineLfo : which == 1 ? tanhShaper : hundred;
}

void FormulaEvaluate (benchmark::State& state)
{
    const auto& text = expressionFor ((int)state.range (0));
    auto programHolder = std::make_unique<CompiledFormula>();
    auto& program = *programHolder;
    program.clear();
    if (!checkFormula (juce::String (text), program).ok)
    {
        state.SkipWithError ("formula does not compile");
        return;
    }
    FormulaInputs inputs;
    inputs.values[varA] = 0.31;
    inputs.values[varB] = 1.7;
    inputs.values[varC] = 0.9;
    std::uint32_t randomState = 1;
    double x = 0.0;
    for (auto _ : state)
    {
        x += 1.0e-4;
        if (x > 1.0)
            x = -1.0;
        inputs.values[varX] = x;
        inputs.values[varT] = x + 1.0;
        benchmark::DoNotOptimize (evaluate (program, inputs, randomState));
    }
    state.SetLabel (text.size() > 40 ? "100 operations" : text);
}
BENCHMARK (FormulaEvaluate)->Arg (0)->Arg (1)->Arg (2);

#if TORMIVEX2_HAVE_MUPARSER
void MuparserEvaluate (benchmark::State& state)
{
    const auto& text = expressionFor ((int)state.range (0));
    double t = 0.0, x = 0.0, a = 0.31, b = 1.7, c = 0.9;
    mu::Parser parser;
    parser.DefineVar ("t", &t);
    parser.DefineVar ("x", &x);
    parser.DefineVar ("a", &a);
    parser.DefineVar ("b", &b);
    parser.DefineVar ("c", &c);
    parser.SetExpr (text);
    parser.Eval(); // parses once; later calls run its byte code
    for (auto _ : state)
    {
        x += 1.0e-4;
        if (x > 1.0)
            x = -1.0;
        t = x + 1.0;
        benchmark::DoNotOptimize (parser.Eval());
    }
    state.SetLabel (text.size() > 40 ? "100 operations" : text);
}
BENCHMARK (MuparserEvaluate)->Arg (0)->Arg (1)->Arg (2);
#endif
} // namespace
