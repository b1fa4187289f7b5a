// The mark maker's dialog: the operator picks a picture, names the mark, sets its size in percent of the
// picture or in pixels (proportional or not, with the next multiples of 8 as suggestions), its rotation and
// whether it is inverted, and Create Pattern writes the mark's TIFF and JPEG preview in the data folder.
//
// Loading the picture and creating the mark run on the dialog's worker thread; the worker never touches a
// widget: the fields, the preview and the buttons are changed on the user-interface thread.
#pragma once

#include "glazer/MarkMaker.h"
#include "platform/ui/Dialog.h"

#include <QPoint>
#include <QString>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

class BCMenu;
class FooButton;
class PreviewFrame;

class CDlgGlazor : public ui::Dialog {
public:
    enum : int {
        IDD = 102,
        IDC_BTN_ADD_IMAGE = 1000,
        IDC_BTN_MARK_NAME = 1001,
        IDC_BTN_CREATE_PATTERN = 1002,
        IDC_GRP_JOB_SIZE = 1003,
        IDC_EDT_IMG_W_PERCENT = 1006,
        IDC_EDT_IMG_W_PIXEL = 1007,
        IDC_EDT_SUGGEST_W = 1008,
        IDC_SPIN_W_PERCENT = 1011,
        IDC_EDT_IMG_H_PERCENT = 1012,
        IDC_SPIN_H_PERCENT = 1013,
        IDC_CHK_PROPORTIONAL = 1014,
        IDC_BTN_ROTATE = 1015,
        IDC_PREVIEW = 1016,
        IDC_STC_FILE_NAME = 1017,
        IDC_SPIN_W_PIXEL = 1018,
        IDC_EDT_IMG_H_PIXEL = 1019,
        IDC_SPIN_H_PIXEL = 1020,
        IDC_BTN_INVERT = 1021,
        IDC_EDT_MARK_NAME = 1022,
        IDC_EDT_SUGGEST_H = 1023,
        IDC_BTN_SET = 1024,
    };
    // Commands of the rotation popup.
    enum : unsigned {
        ID_ROTATE_0 = 32779,
        ID_ROTATE_90 = 32775,
        ID_ROTATE_180 = 32776,
        ID_ROTATE_270 = 32777,
    };
    // Bitmap resources: the figure at 0, 90, 180 and 270 degrees, the letter I, the program icon.
    enum : int {
        IDB_ROTATE_0 = 130,
        IDB_ROTATE_90 = 131,
        IDB_ROTATE_180 = 132,
        IDB_ROTATE_270 = 134,
        IDB_INVERT = 136,
        IDR_MAINFRAME = 128,
    };

    // The open-file dialog's filter list.
    static const char* const kOpenFilter;

    explicit CDlgGlazor(QWidget* parent = nullptr);
    ~CDlgGlazor() override;

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;

    // The worker's body: mode 0 loads the picture, mode 1 creates the mark.
    static unsigned WorkerThreadProc(CDlgGlazor* dialog);
    // Worker, mode 0: loads the source picture, fills the size fields and shows the preview.
    void LoadSourceImage();
    // Stores the next multiple of 8 from `value` as the suggested width (which 0) or height (which 1) and
    // shows it in its field.
    void SuggestPixelSize(int value, int which);
    // `value` itself when it is a multiple of 8, else the next multiple of 8 above it.
    static int SuggestedSize(int value);
    // Shows the rotation popup under R; the chosen command, 0 when nothing was chosen.
    unsigned ShowRotateMenu();

    // Tests answer the rotation popup through this instead of a real popup: it gets the built menu and
    // the screen point under R, and returns the command.
    using RotateMenuChooser = std::function<unsigned(BCMenu& menu, const QPoint& at)>;
    void SetRotateMenuChooser(RotateMenuChooser chooser) { m_rotateChooser = std::move(chooser); }

    // What the operator set, as the mark will be made from it.
    double GetAngle() const { return m_dAngle; }
    int GetImgInvert() const { return m_nImgInvert; }
    int GetWidthPixels() const { return nWpix; }
    int GetHeightPixels() const { return nHpix; }
    int IsPictureLoaded() const { return m_nPictureLoaded.load(); }
    int PictureWidth() const { return m_nImageWidth; }
    int PictureHeight() const { return m_nImageHeight; }
    const QString& SourcePath() const { return m_strSourcePath; }
    const std::filesystem::path& ProgramFolder() const { return m_programFolder; }

    FooButton* Button(int id) const;
    PreviewFrame* Preview() const;
    // The rows of the top of the dialog and of the Job size box, each of one height.
    void LayOutRows();

private:
    // Handlers.
    void OnBnClickedAddImage();
    void OnBnClickedCreatePattern();
    void OnBnClickedRotate();
    void OnBnClickedInvert();
    void OnBnClickedSet();
    void OnEnChangeEdtImgWPercent();
    void OnEnChangeEdtImgHPercent();
    void OnEnChangeEdtImgWPixel();
    void OnEnChangeEdtImgHPixel();
    void StepPercent(int editId, int delta);
    void StepPixels(int editId, int delta);

    // One side of the size fields: its percent and pixel edits, which suggestion, the picture's size on
    // that side, the bound pixel value and the last pixel value the rules wrote.
    struct Side {
        int percentId;
        int pixelId;
        int which;
        int picture;
        int& pixels;
        int& last;
    };
    Side WidthSide();
    Side HeightSide();
    void PercentRule(const Side& self, const Side& other);
    void PixelRule(const Side& self, const Side& other);

    // A size rule runs only after a picture loaded and never for the dialog's own writes: BeginRule reads
    // the bound values and sets the busy flag when the rule may run.
    bool BeginRule();
    void EndRule() { m_nBusy = 0; }
    void SetItemInt(int id, int value);

    // Worker, mode 1.
    void CreatePattern();
    void EnableActions(bool enable);  // Add Image, R, I and Create Pattern together

    QString m_strSourcePath;                // the picture chosen with Add Image
    std::filesystem::path m_programFolder;  // the data folder
    double m_dAngle = 0;                    // 0, 90, 180 or 270 degrees, clockwise
    int m_nImgInvert = 0;
    std::atomic<int> m_nMode{0};  // 0 load the picture, 1 create the mark
    int m_nImageWidth = 0;        // the loaded picture's size
    int m_nImageHeight = 0;
    int m_nLastWidth = 0;  // the last pixel sizes the size rules wrote
    int m_nLastHeight = 0;
    std::atomic<int> m_nPictureLoaded{0};
    int m_nBusy = 0;

    // Bound to the controls, in the order of exchange.
    int m_bProportional = 0;   // 1014
    int nWpix = 0;             // 1007
    int nHpix = 0;             // 1019
    int m_nSuggestWidth = 0;   // 1008
    int m_nSuggestHeight = 0;  // 1023
    QString m_strMarkName;     // 1022

    // What the worker uses, set by the handler that starts it and left alone until it ends.
    std::filesystem::path m_loadPath;
    glazer::MarkRequest m_request;

    RotateMenuChooser m_rotateChooser;
};
