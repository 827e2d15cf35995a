#include "ui/frame/EditorFixture.h"

#include "core/PluginModel.h"
#include "library/TvlUpdatesAndMessages.h"
#include "support/ViewHarness.h"
#include "tonalyx/EditorPicture.h"
#include "ui/news/TvlUpdatesAndMessagesComponent.h"
#include "ui/shared/Palette.h"

using testenv::MessageRecorder;

namespace
{
constexpr const char* homePage = "https://tavernel.example/";

juce::String message (const juce::String& h1, const juce::String& h2, const juce::String& more = {})
{
    return "<theme>B</theme>\r\n<h1>" + h1 + "</h1>\r\n<h2>" + h2 + "</h2>\r\n" + more;
}

// Nearly white pixels: the banner's text and the cross of its close icon.
bool isWhite (juce::Colour c)
{
    return c.getAlpha() > 0x80 && c.getBrightness() > 0.9f && c.getSaturation() < 0.1f;
}
}

class NewsBannerTest : public EditorFixture
{
protected:
    // An editor whose news pass has ended, so that the test has the service to itself.
    FullScreenComponent& openEditorAfterItsPass()
    {
        auto& frame = open ({ "Tonalyx", "1" }).fullScreen;
        EXPECT_TRUE (pumpUntil ([&] { return news().passCounter >= 1 && ! news().isThreadRunning(); }));
        return frame;
    }

    TvlUpdatesAndMessages& news() { return *model().updatesAndMessages; }
    TvlUpdatesAndMessagesComponent& banner() { return editor->fullScreen.newsBanner; }

    // The message file as the server sent it, loaded as a pass that chose it loads it.
    void loadMessage (const juce::String& name, const juce::String& text)
    {
        ASSERT_TRUE (news().folder.getChildFile (name + ".dat").replaceWithText (text));
        news().loadThisInformation (name);
    }

    // What the service does when its pass chose a message.
    void announce()
    {
        news().showInformation = true;
        news().sendActionMessage (TvlUpdatesAndMessages::showInformationMessage);
        EXPECT_TRUE (testenv::deliverPostedMessages());
    }

    // The lines of settings.dat, without the empty one after the last line end.
    juce::StringArray settingsLines()
    {
        auto lines = juce::StringArray::fromLines (news().settingsFile.loadFileAsString());
        if (lines.size() > 0 && lines[lines.size() - 1].isEmpty())
            lines.remove (lines.size() - 1);
        return lines;
    }
};

TEST_F (NewsBannerTest, LaysOutItsPartsInsideTheHeaderAndBelowIt)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> headline, secondLine, infoButton, closeButton, settingsLabel;
    };

    // The text block is centred below the 29 pixel header; the two header controls sit
    // at the right, half the header's spare height from its top.
    const Case cases[] = {
        { 480, 135, { 15, 46, 450, 15 }, { 15, 66, 450, 15 }, { 20, 93, 150, 25 }, { 452, 5, 20, 20 }, { 389, 8, 55, 14 } },
        { 600, 200, { 15, 78, 570, 15 }, { 15, 98, 570, 15 }, { 20, 125, 150, 25 }, { 572, 5, 20, 20 }, { 509, 8, 55, 14 } },
    };

    openEditorAfterItsPass();
    auto& b = banner();
    EXPECT_EQ (b.getBounds().getWidth(), 480);
    EXPECT_EQ (b.getBounds().getHeight(), 135);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        b.setSize (c.width, c.height);

        EXPECT_EQ (b.headline.getBounds(), c.headline);
        EXPECT_EQ (b.secondLine.getBounds(), c.secondLine);
        EXPECT_EQ (b.infoButton.getBounds(), c.infoButton);
        EXPECT_EQ (b.closeButton.getBounds(), c.closeButton);
        EXPECT_EQ (b.settingsLabel.getBounds(), c.settingsLabel);
    }

    for (auto* child : b.getChildren())
        EXPECT_TRUE (child->isVisible()) << child->getName();

    EXPECT_EQ (b.closeButton.getName(), "exitButton");
    EXPECT_EQ (b.closeButton.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ (b.settingsLabel.getName(), "settingsLabel");
    EXPECT_EQ (b.settingsLabel.getButtonText(), "Settings");
    EXPECT_TRUE (b.settingsLabel.underline);
    EXPECT_EQ (b.settingsLabel.fontHeightOffset, -1);
    EXPECT_TRUE (b.headline.getFont().isBold());
    EXPECT_FALSE (b.secondLine.getFont().isBold());
}

TEST_F (NewsBannerTest, PaintsItsHeaderFrameIconAndTextsInTheColoursOfADisplayedMessage)
{
    openEditorAfterItsPass();
    auto& b = banner();

    const auto pixel = [&] (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); };
    const auto same = [] (juce::Colour a, juce::Colour b) { return viewharness::sameColourAndAlpha (a, b); };

    // Before anything was displayed: light blue under a dark blue header.
    auto image = viewharness::paintComponent (b);
    EXPECT_TRUE (same (pixel (image, 200, 10), Palette::newsBannerHeaderBeforeDisplay));
    EXPECT_TRUE (same (pixel (image, 300, 120), Palette::newsBannerBackgroundBeforeDisplay));

    loadMessage ("spring", message ("Spring sale", "All sound packs at half price")
                               + "<buttonText>Show me</buttonText>\r\n");
    b.setDisplayFromModel();
    image = viewharness::paintComponent (b);

    EXPECT_TRUE (same (pixel (image, 200, 10), Palette::newsBannerHeader));
    EXPECT_TRUE (same (pixel (image, 200, 28), Palette::newsBannerHeader));      // the header's last row
    EXPECT_TRUE (same (pixel (image, 200, 29), Palette::newsBannerBackground));
    EXPECT_TRUE (same (pixel (image, 300, 120), Palette::newsBannerBackground));
    EXPECT_EQ (b.infoButton.findColour (juce::TextButton::buttonColourId), Palette::newsBannerInfoButton);
    EXPECT_TRUE (viewharness::sameColour (pixel (image, 25, 105), Palette::newsBannerInfoButton, 12));

    // A black frame of one pixel all round, over the header too.
    for (auto [x, y] : { std::pair { 0, 0 }, { 479, 0 }, { 0, 134 }, { 479, 134 }, { 240, 0 }, { 240, 134 }, { 0, 70 }, { 479, 10 } })
        EXPECT_TRUE (same (pixel (image, x, y), juce::Colours::black)) << x << "," << y;
    EXPECT_FALSE (same (pixel (image, 1, 70), juce::Colours::black));

    // The close icon: a white cross in a dark grey circle on the header.
    const auto icon = b.closeButton.getBounds();
    EXPECT_TRUE (isWhite (pixel (image, icon.getCentreX(), icon.getCentreY())));
    EXPECT_TRUE (viewharness::sameColour (pixel (image, icon.getCentreX(), icon.getY() + 3), juce::Colour (0xff3a3a3a), 6));
    EXPECT_TRUE (same (pixel (image, icon.getX(), icon.getY()), Palette::newsBannerHeader));   // outside the circle
    const auto cross = viewharness::inkOf (image, icon, isWhite);
    EXPECT_GT (cross.pixels, 20);
    EXPECT_GT (cross.left, icon.getX() + 3);
    EXPECT_LT (cross.right, icon.getRight() - 3);

    // White text on each line and on the button, none elsewhere below the header.
    const auto headline = viewharness::inkOf (image, b.headline.getBounds(), isWhite);
    const auto secondLine = viewharness::inkOf (image, b.secondLine.getBounds(), isWhite);
    EXPECT_GT (headline.pixels, 40);
    EXPECT_GT (secondLine.right - secondLine.left, headline.right - headline.left);   // the longer text
    EXPECT_GT (viewharness::inkOf (image, b.infoButton.getBounds(), isWhite).pixels, 20);
    EXPECT_EQ (viewharness::inkOf (image, { 180, 93, 290, 40 }, isWhite).pixels, 0);

    // The settings label is text on the header, left of the icon.
    const auto settings = viewharness::inkOf (image, b.settingsLabel.getBounds(), isWhite);
    EXPECT_GT (settings.pixels, 20);
    EXPECT_LT (settings.right, icon.getX());
}

TEST_F (NewsBannerTest, ShowsTheMessagesTextsAndItsButtonTextOrMoreInfo)
{
    struct Case
    {
        const char* name;
        juce::String text;
        const char* headline;
        const char* secondLine;
        const char* buttonText;
    };

    const Case cases[] = {
        { "full", message ("New sounds", "Twelve new pianos") + "<buttonText> Get them </buttonText>", "New sounds", "Twelve new pianos", "Get them" },
        { "noButtonTag", message ("Only a title", ""), "Only a title", "", "More info" },
        { "emptyButton", message ("Title", "Line") + "<buttonText></buttonText>", "Title", "Line", "" },
        { "noTags", "Just some text without tags", "", "", "More info" },
        { "missingFile", {}, "", "", "More info" },
    };

    openEditorAfterItsPass();
    auto& b = banner();
    EXPECT_EQ (b.infoButton.getButtonText(), "More info");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.text.isNotEmpty())
            loadMessage (c.name, c.text);
        else
            news().loadThisInformation (c.name);

        b.setDisplayFromModel();
        EXPECT_EQ (b.headline.getText(), c.headline);
        EXPECT_EQ (b.secondLine.getText(), c.secondLine);
        EXPECT_EQ (b.infoButton.getButtonText(), c.buttonText);
    }
}

TEST_F (NewsBannerTest, OpensHttpsAddressesAsGivenAndOtherwiseTheHomePage)
{
    // The address reaches the browser as one argument, never through a shell, so only the
    // scheme, a host and the absence of control characters are asked for. Non-ASCII is
    // taken as given: the browser writes a host name and path in their ASCII forms itself,
    // and a page of the maker in another language must open. Blanks are not URL
    // characters, but a musician means the page all the same: after the host they are
    // escaped as the browser's address bar would; in the host there is no page to mean.
    struct Case
    {
        const char* url;      // UTF-8; null: the message has no url tag
        const char* opened;   // UTF-8; null: the url as given
    };

    const Case cases[] = {
        // As given: path, query, fragment, port, user information, escapes.
        { "https://example.org/news", nullptr },
        { "https://example.org", nullptr },
        { "https://example.org/news/2024/spring?lang=en&page=2", nullptr },
        { "https://example.org/news#latest", nullptr },
        { "https://example.org:8443/news", nullptr },
        { "https://example.org/a%20b%2Fc?q=%C3%A9", nullptr },
        { "https://example.org/100%", nullptr },
        { "HTTPS://example.org/news", nullptr },                     // the scheme in any case
        { "https://[2001:db8::1]:8443/news", nullptr },
        { "https://example.org/$(id)", nullptr },                     // no shell sees it
        { "https://example.org/`id`", nullptr },
        { "https://example.org/caf\xc3\xa9?q=na\xc3\xafve", nullptr },
        { "https://\xe4\xbe\x8b\xe3\x81\x88.jp/\xe3\x83\x8b\xe3\x83\xa5\xe3\x83\xbc\xe3\x82\xb9", nullptr },
        // Installer and archive endings go, in any case and anywhere, before the checks.
        { "https://user:secret@example.org:8443/a.exe#part", "https://user:secret@example.org:8443/a#part" },
        { "https://example.org/download/Setup.EXE", "https://example.org/download/Setup" },
        { "https://example.org/packs.zip/more.dmg?file=a.pkg&x", "https://example.org/packs/more?file=a&x" },
        { "https://example.org/Tool.Zip.dMg.PKG", "https://example.org/Tool" },
        { "https://example.org/tool.ex.exee", "https://example.org/tool" },  // none left behind
        { "https://.zip/news", homePage },                                     // no host is left
        { "https://example.org/zip/exe", nullptr },                            // no dot, no ending
        // Blanks: cut around the address, escaped after the host, refused in it.
        { "  https://example.org/news  ", "https://example.org/news" },
        { "https://example.org/my page?q=a b#c d", "https://example.org/my%20page?q=a%20b#c%20d" },
        { "https://example.org/\"; touch pwned; \"", "https://example.org/\";%20touch%20pwned;%20\"" },
        { "https:// example.org/news", homePage },
        { "https://exa mple.org/news", homePage },
        // Other schemes, or none.
        { "http://example.org/news", homePage },
        { "file:///home/user/evil.sh", homePage },
        { "javascript:alert(1)", homePage },
        { "data:text/html,<script>alert(1)</script>", homePage },
        { "ftp://example.org/tool.exe", homePage },
        { "/news/today", homePage },
        { "example.org/news", homePage },
        { "https:example.org/news", homePage },
        // No host.
        { "https://", homePage },
        { "https:///etc/passwd", homePage },
        { "https://:443/news", homePage },
        { "https://user@/news", homePage },
        // Control characters anywhere inside.
        { "https://example.org/a\r\nb", homePage },
        { "https://example.org/a\nSet-Cookie: x", homePage },
        { "https://example.org/a\rb", homePage },
        { "https://example.org/a\tb", homePage },
        { "https://exam\tple.org/news", homePage },
        { "https://example.org/\x1b[31mred", homePage },
        { "https://example.org/a\x7f", homePage },
        { "https://example.org/a\xc2\x85" "b", homePage },           // NEL, a C1 control
        { "", homePage },
        { nullptr, homePage },
    };

    openEditorAfterItsPass();
    auto& b = banner();
    int index = 0;

    for (const auto& c : cases)
    {
        const auto url = c.url != nullptr ? juce::String::fromUTF8 (c.url) : juce::String ("(no tag)");
        SCOPED_TRACE (url);
        const auto expected = c.opened != nullptr ? juce::String::fromUTF8 (c.opened) : url;
        EXPECT_EQ (TvlUpdatesAndMessagesComponent::addressToOpen (url, homePage), expected);

        // The same through the button, with the message and its read marker.
        const auto name = "case" + juce::String (index++);
        loadMessage (name, message ("Title", "Line", c.url != nullptr ? "<url>" + url + "</url>" : juce::String()));
        announce();
        ASSERT_TRUE (b.isVisible());
        ui.urls.clear();

        viewharness::clickButton (b.infoButton);

        ASSERT_EQ (ui.urls.size(), 1);
        EXPECT_EQ (ui.urls[0], expected);
        EXPECT_TRUE (news().thisInformationWasReadAlready (name));
        EXPECT_FALSE (news().showInformation);
        EXPECT_FALSE (b.isVisible());
    }
}

TEST_F (NewsBannerTest, AnAddressWithANulByteInItsFileOpensTheHomePage)
{
    // A text cannot carry a NUL: the message ends there, its address has no end tag, and
    // nothing of it is opened.
    openEditorAfterItsPass();
    auto& b = banner();

    const char bytes[] = "<h1>Title</h1>\r\n<url>https://example.org/a\0.evil.example/</url>\r\n";
    ASSERT_TRUE (news().folder.getChildFile ("nul.dat").replaceWithData (bytes, sizeof (bytes) - 1));
    news().loadThisInformation ("nul");
    announce();
    ASSERT_TRUE (b.isVisible());

    viewharness::clickButton (b.infoButton);

    ASSERT_EQ (ui.urls.size(), 1);
    EXPECT_EQ (ui.urls[0], homePage);
}

TEST_F (NewsBannerTest, CloseMarksTheMessageReadWithoutOpeningAnything)
{
    openEditorAfterItsPass();
    auto& b = banner();

    news().showThisFileProduct = "offer";
    news().showThisFileGlobal = "general";
    loadMessage ("offer", message ("Offer", "Ends soon", "<url>https://example.org/offer</url>"));
    announce();
    ASSERT_TRUE (b.isVisible());
    EXPECT_FALSE (news().thisInformationWasReadAlready ("offer"));

    viewharness::clickButton (b.closeButton);

    EXPECT_TRUE (ui.urls.isEmpty());
    EXPECT_FALSE (b.isVisible());
    EXPECT_FALSE (news().showInformation);
    EXPECT_TRUE (news().thisInformationWasReadAlready ("offer"));
    EXPECT_EQ (news().folder.getChildFile ("offer.read").loadFileAsString(), "1");
    EXPECT_FALSE (news().thisInformationWasReadAlready ("general"));

    // The service forgot the product message and kept the general one waiting.
    EXPECT_EQ (news().showThisFileProduct, "");
    EXPECT_EQ (news().showThisFileGlobal, "general");
    const auto lines = settingsLines();
    ASSERT_EQ (lines.size(), 5) << lines.joinIntoString ("|");
    EXPECT_EQ (lines[3], "<showThisFileGlobal> general </showThisFileGlobal>");
    EXPECT_EQ (lines[4], "<showThisFileProduct>  </showThisFileProduct>");
}

TEST_F (NewsBannerTest, TheSettingsMenuSwitchesEachKindOfNewsAndStoresItAtOnce)
{
    openEditorAfterItsPass();
    auto& b = banner();
    loadMessage ("news", message ("Title", "Line"));
    announce();
    ASSERT_FALSE (news().settingsFile.exists());

    // Dismissed: nothing changes and nothing is written.
    ui.dismissMenu();
    viewharness::clickButton (b.settingsLabel);
    ASSERT_EQ (ui.menus.size(), 1);
    const auto& menu = *ui.lastMenu();
    EXPECT_FALSE (menu.modal);
    EXPECT_EQ (menu.target, &b);
    ASSERT_EQ (menu.items.size(), 2u);
    EXPECT_EQ (menu.items[0].text, "Show Tonalyx news");
    EXPECT_EQ (menu.items[1].text, "Show general Tavernel news");
    for (const auto& item : menu.items)
        EXPECT_TRUE (item.ticked && item.enabled) << item.text;
    EXPECT_FALSE (news().settingsFile.exists());

    struct Step
    {
        const char* choose;
        bool productTickedBefore, generalTickedBefore;
        const char* firstLine;
        const char* secondLine;
    };

    const Step steps[] = {
        { "Show general Tavernel news", true, true, "<workWithGlobalInformation> 0 </workWithGlobalInformation>",
          "<workWithProductInformation> 1 </workWithProductInformation>" },
        { "Show Tonalyx news", true, false, "<workWithGlobalInformation> 0 </workWithGlobalInformation>",
          "<workWithProductInformation> 0 </workWithProductInformation>" },
        { "Show general Tavernel news", false, false, "<workWithGlobalInformation> 1 </workWithGlobalInformation>",
          "<workWithProductInformation> 0 </workWithProductInformation>" },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.choose);
        ui.chooseMenuItem (step.choose);
        viewharness::clickButton (b.settingsLabel);

        const auto& shown = *ui.lastMenu();
        EXPECT_EQ (shown.find ("Show Tonalyx news")->ticked, step.productTickedBefore);
        EXPECT_EQ (shown.find ("Show general Tavernel news")->ticked, step.generalTickedBefore);

        const auto lines = settingsLines();
        ASSERT_EQ (lines.size(), 5);
        EXPECT_EQ (lines[0], step.firstLine);
        EXPECT_EQ (lines[1], step.secondLine);
        EXPECT_TRUE (news().settingsFile.loadFileAsString().contains ("</workWithGlobalInformation>\r\n"));
    }

    EXPECT_TRUE (b.isVisible());   // the menu leaves the banner as it is
    EXPECT_TRUE (ui.urls.isEmpty());
}

TEST_F (NewsBannerTest, InDeveloperModeTheSettingsLabelSaysSo)
{
    LoadSave::createFolders();
    ASSERT_TRUE (LoadSave::settingsDirectory().getChildFile ("devMode.txt").replaceWithText ("1"));

    openEditorAfterItsPass();
    EXPECT_TRUE (model().devMode);
    EXPECT_EQ (banner().settingsLabel.getButtonText(), "DEV !");
}

TEST_F (NewsBannerTest, TheEditorShowsTheAnnouncedMessageUntilItIsDismissed)
{
    auto& frame = openEditorAfterItsPass();
    // Where the current editor's banner lies in its picture.
    const auto bannerArea = [&] { return editor->getLocalArea (&editor->fullScreen, banner().getBounds()); };
    const auto headerShows = [&]
    {
        const auto picture = EditorPicture::paint (*editor);
        const auto area = bannerArea();
        return viewharness::sameColourAndAlpha (picture.getPixelAt (area.getX() + 200, area.getY() + 10), Palette::newsBannerHeader)
            && viewharness::sameColourAndAlpha (picture.getPixelAt (area.getX(), area.getY()), juce::Colours::black);
    };

    // No information: no banner in the picture.
    EXPECT_FALSE (frame.newsBanner.isVisible());
    EXPECT_FALSE (headerShows());

    loadMessage ("release", message ("Version 3 is out", "Free for all owners"));
    announce();
    EXPECT_TRUE (frame.newsBanner.isVisible());
    EXPECT_EQ (frame.newsBanner.headline.getText(), "Version 3 is out");
    EXPECT_TRUE (headerShows());
    EXPECT_EQ (bannerArea().getBottom(), editor->getHeight() - 10);

    // A visible banner is left as it is.
    loadMessage ("other", message ("Another message", ""));
    announce();
    EXPECT_EQ (frame.newsBanner.headline.getText(), "Version 3 is out");
    news().loadThisInformation ("release");

    // Not dismissed: the next editor of the instance shows it again, and makes no pass.
    openEditor();
    EXPECT_TRUE (banner().isVisible());
    EXPECT_EQ (banner().headline.getText(), "Version 3 is out");
    EXPECT_EQ (banner().secondLine.getText(), "Free for all owners");
    EXPECT_TRUE (headerShows());

    // Closed: it stays away in later editors.
    viewharness::clickButton (banner().closeButton);
    EXPECT_TRUE (news().thisInformationWasReadAlready ("release"));
    openEditor();
    EXPECT_FALSE (banner().isVisible());
    MessageRecorder::pump (100);   // a fixed time: no second pass starts
    EXPECT_EQ (news().passCounter.load(), 1);
}
