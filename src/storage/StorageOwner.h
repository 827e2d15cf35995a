#pragma once

#include "model/ModelOwner.h"

struct BuildConfig;
class LoadSave;
class PageModel;
class PageXmlPart;

namespace juce { class Component; }

// What the page files need from the model that owns them, beyond what the pages need:
// the build, its storage, the sub-project's part of each page, the page in view and the
// window that dialogs belong to. The plug-in model implements it.
class StorageOwner : public ModelOwner
{
public:
    // The owner of a page's or pattern's model; every model owner is a storage owner.
    static StorageOwner* of (ModelOwner* owner) noexcept { return static_cast<StorageOwner*> (owner); }

    virtual const BuildConfig& getBuildConfig() const noexcept = 0;
    // Null in an owner that has no storage.
    virtual LoadSave* getLoadSave() const noexcept = 0;
    // The sub-project's part of each page; null in builds without one.
    virtual PageXmlPart* getPageXmlPart() const noexcept = 0;
    virtual PageModel* getCurrentPage() const = 0;
    // The window that boxes and file choosers belong to; null while none is open.
    virtual juce::Component* getDialogParent() const noexcept = 0;
};
