/*
 * Holds five icons as SVG text, each a 512 x 512 image over a view box of about 135.47 units,
 * written as adjacent raw string literals that the language joins into one string. All five share
 * one matrix, so the shapes keep a common scale and centre.
 */
#include "gui/panels/test_audio/TransportIcons.h"

namespace qs::gui::transport
{
// The matrix maps x to 1.1515628 x + 47.7951: the corners at -34.72 and 69.35 land at 7.8 and
// 127.7, which leaves equal margins on both sides.
const char* const playIcon =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 135.46666 135.46667">)svg"
    R"svg(<g transform="matrix(1.1515628,0,0,1.1515628,47.7951,25.847374)">)svg"
    R"svg(<path d="M -34.717791,-15.658712 L -34.717791,88.404999 L 69.34592,36.373143 Z" fill="#000000"/>)svg"
    R"svg(</g></svg>)svg";
const char* const reverseIcon =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 135.46666 135.46667">)svg"
    R"svg(<g transform="translate(135.46666,0) scale(-1,1)">)svg"
    R"svg(<g transform="matrix(1.1515628,0,0,1.1515628,47.7951,25.847374)">)svg"
    R"svg(<path d="M -34.717791,-15.658712 L -34.717791,88.404999 L 69.34592,36.373143 Z" fill="#000000"/>)svg"
    R"svg(</g></g></svg>)svg";
const char* const recordIcon =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 135.46666 135.46667">)svg"
    R"svg(<g transform="matrix(1.1515628,0,0,1.1515628,47.7951,25.847374)">)svg"
    R"svg(<circle cx="17.314064" cy="36.373142" r="51.466293" fill="#000000"/>)svg"
    R"svg(</g></svg>)svg";
// An open stroke with no fill, so a recolouring has to reach the stroke colour, not only fills.
const char* const nextIcon =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 135.46666 135.46667">)svg"
    R"svg(<g transform="matrix(1.1515628,0,0,1.1515628,47.7951,25.847374)">)svg"
    R"svg(<path d="M -24.634929,-5.5760339 L 59.263425,36.373143 L -24.634929,78.32232" fill="none" stroke="#000000" stroke-width="14.70465451" stroke-linecap="round" stroke-linejoin="round"/>)svg"
    R"svg(</g></svg>)svg";
const char* const previousIcon =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 135.46666 135.46667">)svg"
    R"svg(<g transform="translate(135.46666,0) scale(-1,1)">)svg"
    R"svg(<g transform="matrix(1.1515628,0,0,1.1515628,47.7951,25.847374)">)svg"
    R"svg(<path d="M -24.634929,-5.5760339 L 59.263425,36.373143 L -24.634929,78.32232" fill="none" stroke="#000000" stroke-width="14.70465451" stroke-linecap="round" stroke-linejoin="round"/>)svg"
    R"svg(</g></g></svg>)svg";
} // namespace qs::gui::transport
