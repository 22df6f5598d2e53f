/*
 * Drives the real Qt message box and file dialogs, rather than doubles, and checks what they hand
 * back to the program. Such a dialog blocks its caller until it is answered, so each test first
 * arranges the answer with a helper and only then makes the call that opens the dialog. The file
 * dialogs remember a folder per kind through the settings in TestServices, and the tests read
 * those settings to see what was stored. The last test needs no window and checks only the
 * translation of filter strings.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QListView>

#include "platform_widgets/qt_file_dialogs.h"
#include "platform_widgets/qt_prompt.h"
#include "support/modal_answer.h"
#include "support/test_services.h"

namespace {

class RealDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        owner.resize(400, 300);
        owner.show();
        prompt.SetOwner(&owner);
        dialogs.SetOwner(&owner);
    }
    // Declared first, so the services exist before the prompt and dialogs are constructed and go
    // away after them.
    TestServices s;
    QWidget owner;
    QtPrompt prompt;
    QtFileDialogs dialogs;
};

TEST_F(RealDialogs, EveryButtonOfEveryMessageBoxAnswersAsPressed) {
    using B = QMessageBox;
    // Pairs each button of a set with the answer the caller must get, so a new set or button needs
    // its own rows here.
    struct Case {
        PromptButtons set;
        QMessageBox::StandardButton pressed;
        PromptAnswer answer;
    } cases[] = {
        {PromptButtons::Ok, B::Ok, PromptAnswer::Ok},
        {PromptButtons::OkCancel, B::Ok, PromptAnswer::Ok},
        {PromptButtons::OkCancel, B::Cancel, PromptAnswer::Cancel},
        {PromptButtons::YesNo, B::Yes, PromptAnswer::Yes},
        {PromptButtons::YesNo, B::No, PromptAnswer::No},
        {PromptButtons::YesNoCancel, B::Yes, PromptAnswer::Yes},
        {PromptButtons::YesNoCancel, B::No, PromptAnswer::No},
        {PromptButtons::YesNoCancel, B::Cancel, PromptAnswer::Cancel},
    };
    for (const Case& c : cases) {
        QString text;
        // Must come before Ask, which does not return until a button is pressed. The helper also
        // copies the box's text, so the message can be checked after the box has gone.
        PressWhenShown(c.pressed, &text);
        EXPECT_EQ(prompt.Ask("Delete image 'a.bmp'?", c.set), c.answer)
            << int(c.set) << " " << c.pressed;
        EXPECT_EQ(text, "Delete image 'a.bmp'?");
    }
}

TEST_F(RealDialogs, EscapeIsCancelOrNo) {
    // With Ok alone there is nothing to cancel, so Escape counts as pressing the single button;
    // where the set has a Cancel button, Escape answers Cancel.
    for (auto [set, answer] : {std::pair{PromptButtons::OkCancel, PromptAnswer::Cancel},
                               std::pair{PromptButtons::YesNoCancel, PromptAnswer::Cancel},
                               std::pair{PromptButtons::Ok, PromptAnswer::Ok}}) {
        WhenShown<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
        EXPECT_EQ(prompt.Ask("?", set), answer) << int(set);
    }
}

TEST_F(RealDialogs, EachKindOpensInItsLastFolder) {
    QDir(QString::fromStdString(s.dir.path())).mkpath("pictures");
    QDir(QString::fromStdString(s.dir.path())).mkpath("labels");
    std::string pictures = s.dir / "pictures", labels = s.dir / "labels";
    WriteText(pictures + "/a.bmp", "x");
    WriteText(labels + "/l.dat", "x");

    // Never used: the home folder, not the working directory.
    QString opened;
    // The callback notes the folder the dialog opened in before the typed name is accepted. The
    // name is a full path, so the file is found although the dialog stands in the home folder.
    TypeFileNameWhenShown(QString::fromStdString(pictures + "/a.bmp"),
                          [&](QFileDialog* d) { opened = d->directory().absolutePath(); });
    // The last field, "Pictures", names the kind whose folder is remembered; the empty third field
    // leaves the starting folder to that memory.
    auto one = dialogs.OpenOne({"Images|*.bmp|All Files (*.*)|*.*||", ".bmp", "", "Pictures"});
    ASSERT_TRUE(one);
    EXPECT_EQ(*one, pictures + "/a.bmp");
    EXPECT_EQ(opened, QDir::homePath());

    TypeFileNameWhenShown(QString::fromStdString(labels + "/l.dat"));
    ASSERT_TRUE(dialogs.OpenOne({"Label files|*.dat|All files|*.*||", "labels", "", "Labels"}));

    // Each kind comes back to its own folder; a bare name is put in it.
    TypeFileNameWhenShown("\"a.bmp\"",
                          [&](QFileDialog* d) { opened = d->directory().absolutePath(); });
    // Labels was the kind used last, so opening in the pictures folder shows that the memory is
    // per kind and not simply the latest folder. The quotes around the typed name must not reach
    // the result.
    auto many = dialogs.OpenMany({"Images|*.bmp||", ".bmp", "", "Pictures"});
    EXPECT_EQ(opened.toStdString(), pictures);
    EXPECT_EQ(many, std::vector<std::string>{pictures + "/a.bmp"});

    TypeFileNameWhenShown("new.dat",
                          [&](QFileDialog* d) { opened = d->directory().absolutePath(); });
    // Save shares the "Labels" memory with OpenOne, so it starts where the label file was opened.
    // The name new.dat does not exist yet and must still be accepted.
    auto saved = dialogs.Save({"Labels files|*.dat|All files|*.*||", "dat", "", "Labels"});
    EXPECT_EQ(opened.toStdString(), labels);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, labels + "/new.dat");
    EXPECT_EQ(s.settings.ReadString("Folders", "Labels", ""), labels);

    // Cancel keeps what was remembered.
    WhenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
    // A rejected dialog returns an empty result. The "none" default read back next proves that no
    // entry was written for this kind.
    EXPECT_FALSE(dialogs.OpenOne({"Parameter files|*.par||", "par", "", "Parameters"}));
    EXPECT_EQ(s.settings.ReadString("Folders", "Parameters", "none"), "none");
}

// The names the dialog lists once its folder has been read.
QStringList Listed(QFileDialog* dialog) {
    auto* view = dialog->findChild<QListView*>("listView");
    QStringList names;
    // The dialog's model fills in while the event loop runs, so this waits in steps of 20 ms, at
    // most 100 times or about 2 seconds, and stops at the first rows seen. A folder with nothing
    // to show gives an empty list after the full wait.
    for (int wait = 0; wait < 100 && names.isEmpty(); ++wait) {
        QTest::qWait(20);
        QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row)
            names << view->model()->index(row, 0, root).data().toString();
    }
    return names;
}

TEST_F(RealDialogs, FiltersShowEveryFileAndPicturesInAnyLetterCase) {
    std::string dir = s.dir / "mixed";
    QDir().mkpath(QString::fromStdString(dir));
    for (const char* name : {"README", "photo.JPG", "scan.Tiff", "notes.txt"})
        WriteText(dir + "/" + name, "x");
    QStringList images, all;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        images = Listed(d);
        // The last filter is "All Files". Listing again after the change picks up names the image
        // filter hid, such as README, which has no dot at all.
        d->selectNameFilter(d->nameFilters().last());
        all = Listed(d);
        d->reject();
    });
    // The third field, ending in a separator, names the folder to open in, whatever was remembered
    // for "Pictures".
    dialogs.OpenOne({"Images|*.jpg;*.tiff|All Files (*.*)|*.*||", ".bmp", dir + "/", "Pictures"});
    // The order in the dialog is not under test. The sort is case-sensitive, so README comes
    // before notes.txt in the expected list.
    images.sort();
    all.sort();
    EXPECT_EQ(images, (QStringList{"photo.JPG", "scan.Tiff"}));
    EXPECT_EQ(all, (QStringList{"README", "notes.txt", "photo.JPG", "scan.Tiff"}));
}

TEST_F(RealDialogs, OpeningAFileWithoutExtensionFindsIt) {
    std::string dir = s.dir / "plain";
    QDir().mkpath(QString::fromStdString(dir));
    WriteText(dir + "/photo", "x");
    // Under "All Files", as the picture's name does not say it is one.
    TypeFileNameWhenShown("photo",
                          [](QFileDialog* d) { d->selectNameFilter(d->nameFilters().last()); });
    // The default extension .bmp must not be added to the typed name: the result has to be the
    // existing file "photo", not "photo.bmp".
    auto chosen =
        dialogs.OpenOne({"Images|*.bmp|All Files (*.*)|*.*||", ".bmp", dir + "/", "Pictures"});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, dir + "/photo");
}

TEST(FileDialogFilter, EntriesAndEveryFile) {
    // Each label and pattern pair becomes one Qt entry, with semicolons turned into spaces. The
    // pattern *.* becomes *, since in Qt *.* would miss names without a dot, and a pattern already
    // shown in the label is not repeated.
    EXPECT_EQ(TranslateFilter("Images|*.bmp;*.png|All Files (*.*)|*.*||"),
              "Images (*.bmp *.png);;All Files (*)");
    EXPECT_EQ(TranslateFilter("Firmware files (*.zip)|*.zip||"), "Firmware files (*.zip)");
}

}  // namespace
