// The panel table's page rows: each builds its page empty; the page builds its panels through the
// table when it is attached (the editor's first show).
#include "gui/pages/ReorderablePage.h"
#include "gui/pages/ToneTabContent.h"

namespace qs::gui
{
namespace
{
template <typename Page>
std::unique_ptr<RandomizableEffectComponent> makePage (const PanelContext& context, const PanelRow& row)
{
    if (context.lookAndFeel == nullptr)
        return makeStandInPanel (context, row);
    return std::make_unique<Page> (context);
}
} // namespace

std::unique_ptr<RandomizableEffectComponent> makeInputPage (const PanelContext& context, const PanelRow& row)
{
    return makePage<InputTabContent> (context, row);
}

std::unique_ptr<RandomizableEffectComponent> makePrePage (const PanelContext& context, const PanelRow& row)
{
    return makePage<PreTabContent> (context, row);
}

std::unique_ptr<RandomizableEffectComponent> makePostPage (const PanelContext& context, const PanelRow& row)
{
    return makePage<PostTabContent> (context, row);
}

std::unique_ptr<RandomizableEffectComponent> makeTonePage (const PanelContext& context, const PanelRow& row)
{
    return makePage<ToneTabContent> (context, row);
}
} // namespace qs::gui
