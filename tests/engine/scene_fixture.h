// Shared by the scene tests: the offscreen application with the manual clock, the program
// placed in a temporary folder (which is also the working folder, so "BMP\X.BMP" resolves
// there), a form with the main window's panel and background image, and picture writers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/sprite.h"
#include "engine/vte.h"
#include "foundation/config.h"
#include "foundation/options.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/paths.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/image.h"
#include "platform/ui/panel.h"
#include "platform/ui/system_box.h"
#include "platform/ui/system_box_recorder.h"
#include "platform/ui/ui_test_support.h"
#include "support/temp_folder.h"
#include "tools/bmp/bmp_writer.h"

namespace scene_test {

using tools::bmp::Colour;

// A form that counts the scene's messages to it.
class ParentForm : public ui::TForm {
public:
    explicit ParentForm(ui::TComponent* owner) : ui::TForm(owner) {}
    void Dispatch(ui::TMessage& message) override {
        received.push_back(message.Msg);
        ui::TForm::Dispatch(message);
    }
    int Count(unsigned msg) const {
        int n = 0;
        for (unsigned m : received) n += m == msg ? 1 : 0;
        return n;
    }
    std::vector<unsigned> received;
};

inline ui::TColor ToColor(Colour c) { return ui::RGB(c.Red, c.Green, c.Blue); }

class SceneTest : public ::testing::Test {
protected:
    static constexpr int ImageWidth = 40;
    static constexpr int ImageHeight = 30;

    void SetUp() override {
        ui::test::EnsureTestApplication();
        folder_ = temp_.Host();
        ASSERT_FALSE(folder_.empty());
        oldCwd_ = std::filesystem::current_path().string();
        std::filesystem::current_path(folder_);
        rt::SetProgramPath(folder_ + "/orvane.exe");
        AppConfig.Clear();
        OptionFlags = 0;
        SceneImage = nullptr;
        SceneParent = nullptr;
        form_ = new ParentForm(ui::Application);
        form_->SetBounds(0, 0, 200, 150);
        panel_ = new ui::TPanel(form_);
        panel_->SetBounds(5, 100, 120, 30);
        panel_->SetParent(form_);
        image_ = new ui::TImage(form_);
        image_->SetBounds(0, 0, ImageWidth, ImageHeight);
        image_->SetParent(form_);
    }

    void TearDown() override {
        engine_.reset();
        if (form_ != nullptr) form_->Free();
        ui::Application->ProcessMessages();
        OptionFlags = 0;
        AppConfig.Clear();
        SceneImage = nullptr;
        SceneParent = nullptr;
        std::filesystem::current_path(oldCwd_);
    }

    // An engine bound to the form's controls and reset.
    TVTE& MakeEngine(bool withImage = true, bool withPanel = true) {
        engine_ = std::make_unique<TVTE>();
        engine_->SetControls(form_, withPanel ? panel_ : nullptr, withImage ? image_ : nullptr, nullptr);
        engine_->Reset();
        return *engine_;
    }

    // A Bmp object registered in the engine, as a creating command makes it.
    Sprite& AddBmp(int id) {
        Sprite* object = engine_->CreateObject(KindBmp, id);
        EXPECT_NE(object, nullptr);
        return *object;
    }

    // Writes a picture below the folder (relative name with '/').
    void WritePicture(const std::string& relative, int width, int height,
                      const std::function<Colour(int x, int y)>& pixel) {
        tools::bmp::RgbImage picture;
        picture.Width = width;
        picture.Height = height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) picture.Pixels.push_back(pixel(x, y));
        temp_.MakeDirs(std::filesystem::path(relative).parent_path().string());
        ASSERT_TRUE(tools::bmp::WriteFile(temp_.Host(relative), tools::bmp::EncodeRgb(picture)));
    }

    ui::TColor Shown(int x, int y) { return image_->Canvas()->GetPixel(x, y); }

    orv_test::TempFolder temp_;
    std::string folder_;
    std::string oldCwd_;
    ParentForm* form_ = nullptr;
    ui::TPanel* panel_ = nullptr;
    ui::TImage* image_ = nullptr;
    std::unique_ptr<TVTE> engine_;
    ui::test::SystemBoxRecorder boxes_;
};

constexpr Colour Black{0, 0, 0};
constexpr Colour WhiteColour{255, 255, 255};
constexpr Colour RedColour{255, 0, 0};
constexpr Colour BlueColour{0, 0, 255};
constexpr Colour GreenColour{0, 255, 0};

}  // namespace scene_test
