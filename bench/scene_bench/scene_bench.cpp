// Scene tick cost: 100 moving 48 x 48 objects, each with the control that follows it as in
// the program, and one script instruction per tick, opaque and masked, at two scene sizes,
// headless. Each case prints the median and 95th percentile of the tick alone, of the tick
// that follows a paint pass, and of the tick with its repaint, and the floor: the same
// rectangle copies done as plain memcpy of the rows. The pointer rests on the scene's middle,
// where objects keep passing under it.
#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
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
#include "platform/ui/timer.h"
#include "tools/bmp/bmp_writer.h"
#include "tools/lde/lde_assembler.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ObjectCount = 100;
constexpr int Side = 48;
// Enough rounds that a busy moment of the machine moves no median.
constexpr int Rounds = 21;
constexpr int TicksPerRound = 100;
constexpr int Speed = 3;
// The series that run the scene's script, one instruction per tick.
constexpr int TickingSeries = 3;

struct Figures {
    double median = 0;
    double p95 = 0;
};

// Median of the per-round medians, and the 95th percentile of all ticks pooled.
Figures Summarise(const std::vector<std::vector<double>>& rounds) {
    std::vector<double> medians, pooled;
    for (std::vector<double> round : rounds) {
        std::sort(round.begin(), round.end());
        medians.push_back(round[round.size() / 2]);
        pooled.insert(pooled.end(), round.begin(), round.end());
    }
    std::sort(medians.begin(), medians.end());
    std::sort(pooled.begin(), pooled.end());
    return {medians[medians.size() / 2], pooled[std::min(pooled.size() - 1, pooled.size() * 95 / 100)]};
}

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool WriteBmp(const std::string& path, int side, bool mask) {
    tools::bmp::RgbImage image;
    image.Width = side;
    image.Height = side;
    const int r = side / 2;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const bool inside = (x - r) * (x - r) + (y - r) * (y - r) < r * r;
            tools::bmp::Colour c =
                mask ? (inside ? tools::bmp::Colour{0, 0, 0} : tools::bmp::Colour{255, 255, 255})
                     : (inside ? tools::bmp::Colour{uint8_t(x * 5), 90, uint8_t(y * 5)} : tools::bmp::Colour{0, 0, 0});
            image.Pixels.push_back(c);
        }
    }
    return tools::bmp::WriteFile(path, tools::bmp::EncodeRgb(image));
}

bool WriteScript(const std::string& path, int lines) {
    std::string source;
    for (int i = 0; i < lines; ++i) source += "Numline " + std::to_string(i + 1) + "\n";
    const lde::AssembleResult result = lde::Assemble(source);
    if (!result.Ok) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(result.Bytes.data(), 1, result.Bytes.size(), f) == result.Bytes.size();
    return std::fclose(f) == 0 && ok;
}

struct Case {
    int width;
    int height;
    bool masked;
};

// One scene of the case's size with its moving objects; the motions are re-armed between
// ticks so that every object moves on every timed tick.
class Scene {
public:
    Scene(const Case& c, ui::TForm* form) : case_(c), random_(12345) {
        image_ = new ui::TImage(form);
        image_->SetBounds(0, 0, c.width, c.height);
        image_->SetParent(form);
        engine_ = std::make_unique<TVTE>();
        engine_->SetControls(form, nullptr, image_, nullptr);
        engine_->Reset();
        engine_->SetBackgroundSize(c.width, c.height, ui::RGB(40, 80, 120));
        SceneParent = form;
        for (int i = 0; i < ObjectCount; ++i) {
            Sprite* object = engine_->CreateObject(KindBmp, i + 1);
            const char* picture = c.masked ? "BMP\\BALL.BMP" : "BMP\\BLOCK.BMP";
            object->LoadBitmap(picture, Coordinate(c.width), Coordinate(c.height));
            // As a script's Bmp command makes it: with the control that follows the picture.
            object->CreateImage();
            form->InsertControl(object->Image);
        }
        engine_->Open("LDE\\SCENE", -1);
        RestThePointer();
    }
    ~Scene() {
        engine_.reset();
        image_->Free();
    }

    void Rearm() {
        for (int i = 0; i < ObjectCount; ++i) {
            Sprite* object = engine_->ObjectAt(KindBmp, i);
            if (object->Motion == MotionMoveTo && object->Sync == 0) continue;
            object->Motion = MotionMoveTo;
            object->TargetX = Coordinate(case_.width);
            object->TargetY = Coordinate(case_.height);
            object->SpeedX = object->TargetX >= object->X ? Speed : -Speed;
            object->SpeedY = object->TargetY >= object->Y ? Speed : -Speed;
            object->Sync = 0;
            TArray<int>& animated = engine_->Animated[KindBmp];
            animated.Insert(animated.Base + int(animated.Count), i, 1);
        }
    }

    void Tick() { engine_->OnTick(engine_->Timer); }
    bool Ready() const { return engine_->Script->Cursor != nullptr; }
    bool MasksAsAsked() const {
        for (int i = 0; i < ObjectCount; ++i) {
            const Sprite* object = engine_->ObjectAt(KindBmp, i);
            if (object == nullptr || object->Transparent != (case_.masked ? 1 : 0)) return false;
        }
        return true;
    }

private:
    int Coordinate(int extent) { return std::uniform_int_distribution<int>(0, extent - Side)(random_); }
    void RestThePointer() const {
        QWidget* widget = image_->Widget();
        const QPointF middle(case_.width / 2, case_.height / 2);
        QMouseEvent move(QEvent::MouseMove, middle, widget->mapToGlobal(middle), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
    }

    Case case_;
    std::mt19937 random_;
    ui::TImage* image_ = nullptr;
    std::unique_ptr<TVTE> engine_;
};

// The copies of one tick as memcpy of rows: repair, then one or two copies per object, each
// object from pictures of its own as in the scene.
class Floor {
public:
    explicit Floor(const Case& c)
        : case_(c), scene_(size_t(c.width) * c.height), background_(scene_.size()), random_(12345) {
        const int copies = c.masked ? 2 : 1;
        for (int i = 0; i < ObjectCount; ++i) {
            places_.push_back({Coordinate(c.width), Coordinate(c.height)});
            for (int k = 0; k < copies; ++k) pictures_.emplace_back(size_t(Side) * Side, 0xFF000000u + i);
        }
    }
    void Tick() {
        const int copies = case_.masked ? 2 : 1;
        for (const Place& p : places_) {
            for (int row = 0; row < Side; ++row) {
                const size_t at = size_t(p.y + row) * case_.width + p.x;
                std::memcpy(&scene_[at], &background_[at], Side * sizeof(uint32_t));
            }
        }
        for (size_t i = 0; i < places_.size(); ++i) {
            Place& p = places_[i];
            p.x = (p.x + Speed) % (case_.width - Side);
            p.y = (p.y + Speed) % (case_.height - Side);
            for (int k = 0; k < copies; ++k) {
                const uint32_t* picture = pictures_[i * copies + k].data();
                for (int row = 0; row < Side; ++row) {
                    std::memcpy(&scene_[size_t(p.y + row) * case_.width + p.x], picture + size_t(row) * Side,
                                Side * sizeof(uint32_t));
                }
            }
        }
    }

private:
    struct Place {
        int x, y;
    };
    int Coordinate(int extent) { return std::uniform_int_distribution<int>(0, extent - Side)(random_); }

    Case case_;
    std::vector<uint32_t> scene_, background_;
    std::vector<std::vector<uint32_t>> pictures_;
    std::vector<Place> places_;
    std::mt19937 random_;
};

// Ticks of one kind, timed one by one; between runs untimed before each.
struct Series {
    std::function<void()> step;
    std::function<void()> between;
    std::vector<std::vector<double>> rounds;

    void Run(int ticks) {
        std::vector<double> times;
        for (int t = 0; t < ticks; ++t) {
            between();
            const Clock::time_point start = Clock::now();
            step();
            times.push_back(MsSince(start));
        }
        rounds.push_back(std::move(times));
    }
};

// The series take turns round by round, so a busy machine weighs on each of them alike.
void MeasureInTurns(std::vector<Series*> series) {
    for (Series* s : series) {
        s->Run(20);
        s->rounds.clear();
    }
    for (int r = 0; r < Rounds; ++r) {
        for (Series* s : series) s->Run(TicksPerRound);
    }
}

bool PrepareFolder(const std::string& folder) {
    std::filesystem::create_directories(folder + "/BMP/MASK");
    std::filesystem::create_directories(folder + "/LDE");
    return WriteBmp(folder + "/BMP/BALL.BMP", Side, false) && WriteBmp(folder + "/BMP/MASK/BALL.BMP", Side, true) &&
           WriteBmp(folder + "/BMP/BLOCK.BMP", Side, false) &&
           WriteScript(folder + "/LDE/SCENE", (Rounds * TicksPerRound + 20) * TickingSeries + 100);
}

}  // namespace

int main() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string pattern = (std::filesystem::temp_directory_path() / "orv-scene-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr || !PrepareFolder(pattern)) {
        std::fprintf(stderr, "cannot prepare the scene folder\n");
        return 1;
    }
    std::filesystem::current_path(pattern);
    rt::SetProgramPath(pattern + "/orvane.exe");
    rt::UseManualClock();
    ui::Application->Initialize();
    OptionFlags = 0;

    ui::TForm* form = new ui::TForm(ui::Application);
    form->SetBounds(0, 0, 1100, 820);
    form->Show();
    ui::Application->ProcessMessages();

    const Case cases[] = {{640, 480, false}, {640, 480, true}, {1024, 768, false}, {1024, 768, true}};
    std::printf("scene bench: %d objects %dx%d moving, one instruction per tick, %d x %d ticks (ms)\n\n", ObjectCount,
                Side, Side, Rounds, TicksPerRound);
    int status = 0;
    for (const Case& c : cases) {
        Scene scene(c, form);
        if (!scene.Ready() || !scene.MasksAsAsked()) {
            std::fprintf(stderr, "scene %dx%d not set up (script %d, masks as asked %d)\n", c.width, c.height,
                         scene.Ready(), scene.MasksAsAsked());
            status = 1;
            continue;
        }
        ui::Application->ProcessMessages();
        const auto rearm = [&] { scene.Rearm(); };
        Floor floor(c);
        Series bare{[&] { scene.Tick(); }, rearm, {}};
        Series painted{[&] {
                           scene.Tick();
                           ui::Application->ProcessMessages();
                       },
                       rearm,
                       {}};
        // As in the program: each tick follows the event-loop pass that painted the one before.
        Series afterPaint{[&] { scene.Tick(); },
                          [&] {
                              ui::Application->ProcessMessages();
                              scene.Rearm();
                          },
                          {}};
        Series copies{[&] { floor.Tick(); }, [] {}, {}};
        MeasureInTurns({&bare, &afterPaint, &painted, &copies});
        const Figures tick = Summarise(bare.rounds), interleaved = Summarise(afterPaint.rounds),
                      withRepaint = Summarise(painted.rounds), floorFigures = Summarise(copies.rounds);
        const auto perFloor = [&](const Figures& f) {
            return floorFigures.median > 0 ? f.median / floorFigures.median : 0.0;
        };
        std::printf("%4dx%-4d %-6s tick median %.3f p95 %.3f | tick after a paint median %.3f p95 %.3f | tick with "
                    "repaint median %.3f p95 %.3f | memcpy floor median %.3f p95 %.3f | x floor: tick %.2f, after a "
                    "paint %.2f, with repaint %.2f\n",
                    c.width, c.height, c.masked ? "masked" : "opaque", tick.median, tick.p95, interleaved.median,
                    interleaved.p95, withRepaint.median, withRepaint.p95, floorFigures.median, floorFigures.p95,
                    perFloor(tick), perFloor(interleaved), perFloor(withRepaint));
    }
    form->Free();
    ui::Application->ProcessMessages();
    std::filesystem::current_path("/");
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    return status;
}
