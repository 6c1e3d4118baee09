/*
 * Binds the two implementations of each text function to one EngineImpl table. FastEngine points
 * at the functions of karvolin, ReferenceEngine at their namesakes in karvolin::reference. A test
 * calls through the table it gets as its parameter, so one body checks both.
 */
#include "engine/EngineImpls.h"

#include "engine/DeleteUselessInfo.h"
#include "engine/HtmlToText.h"
#include "engine/LineEdge.h"
#include "engine/MarkedRanges.h"
#include "engine/Paths.h"
#include "engine/SmartParagraphs.h"
#include "reference/Reference.h"

namespace karvolin::testing {

// Entries are matched to EngineImpl's members by position. FindExact and FindNoCase share a
// signature, so swapping them would still compile.
const EngineImpl FastEngine{
    "Fast",
    &karvolin::FindExact,
    &karvolin::FindNoCase,
    &karvolin::FindNoCaseFrom,
    &karvolin::ReplaceAll,
    &karvolin::DeleteBetween,
    &karvolin::TrimLineEdge,
    &karvolin::ExtractDirPart,
    &karvolin::HtmlToText,
    &karvolin::DeleteUselessInfo,
    &karvolin::SmartParagraphs,
};

const EngineImpl ReferenceEngine{
    "Reference",
    &karvolin::reference::FindExact,
    &karvolin::reference::FindNoCase,
    &karvolin::reference::FindNoCaseFrom,
    &karvolin::reference::ReplaceAll,
    &karvolin::reference::DeleteBetween,
    &karvolin::reference::TrimLineEdge,
    &karvolin::reference::ExtractDirPart,
    &karvolin::reference::HtmlToText,
    &karvolin::reference::DeleteUselessInfo,
    &karvolin::reference::SmartParagraphs,
};

}  // namespace karvolin::testing
