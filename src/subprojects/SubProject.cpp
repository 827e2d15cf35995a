/*
 * A SubProject bound to a PluginModel is defined here, with two kinds that differ only in
 * preferred editor size. A page switch generates a page not generated before, and generate resets
 * the CC tick manager and counts generations.
 */
#include "subprojects/SubProject.h"
#include "core/PluginModel.h"
#include "core/CcTickManager.h"
#include "model/PageModel.h"

SubProject::SubProject (PluginModel* model, int w, int h)
    : pluginModel (model), preferredEditorWidth (w), preferredEditorHeight (h)
{
}

SubProject::~SubProject() = default;

void SubProject::setPageNumber (int page, bool force)
{
    if (page == pageNumber && ! force)
        return;

    pageNumber = page;

    if (auto* current = pluginModel->getCurrentPage(); current != nullptr && ! current->subProjectGeneratedDataBefore)
    {
        generate();
        // Set after generate, so each page generates only on its first visit.
        current->subProjectGeneratedDataBefore = true;
    }
}

void SubProject::calculateGenerateButtonActiveState() {}

void SubProject::showBoardingInstructions() {}

void SubProject::generate()
{
    pluginModel->ccTickManager->reset();
    ++generationCount;
}

SubProjectTonalyx::SubProjectTonalyx (PluginModel* model) : SubProject (model, 900, 510) {}

SubProjectZindo::SubProjectZindo (PluginModel* model) : SubProject (model, 900, 465) {}
