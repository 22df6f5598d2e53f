#pragma once
#include <QImage>
#include <string>
#include <vector>

#include "ui/page.h"

class CSlidePreview;
class QListWidget;
class QPushButton;
struct Workbench;

// The "Images" tab: the slide list, a preview of the selected slide at the display's size,
// and the buttons that import, delete, move, save and load slides.
class CImagesPage : public CPage {
    Q_OBJECT
public:
    CImagesPage(QWidget* parent, Workbench& bench);
    void InitialUpdate() override;
    // Where the preview's top-left corner lies: centred in the "Preview" box, 5 pixels lower.
    QPoint PreviewOrigin() const;
    bool HasPreview() const { return !preview_.isNull(); }

private:
    void RefreshSelection();
    // Delete, Move up and Move down for the selected line `sel` (-1: none).
    void EnableEditButtons(int sel);
    void ForgetPreview();
    void EnableSaveButtons();
    // Shows the slide last added to the slide list as the list's new last line, selected.
    void ShowAddedSlide();
    // Selects the first slide of a slideshow just loaded.
    void ShowLoadedSlideshow();
    void OnLoadImages();
    // Imports the picture files as chosen in the open dialog, in this order.
    void ImportFiles(const std::vector<std::string>& paths);
    void OnDelete();
    void OnMove(int step);
    void OnLoadSlideshow();
    void OnSaveToPc();
    void OnSaveToCard();

    Workbench& bench_;
    QListWidget* list_;
    QPushButton* deleteButton_;
    QPushButton* upButton_;
    QPushButton* downButton_;
    QPushButton* saveToPc_;
    QPushButton* saveToCard_;
    QImage preview_;
    CSlidePreview* previewWidget_;
};
