#pragma once

#include <QMargins>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractScrollArea;
class QVBoxLayout;
class QWidget;

namespace kivo::bench {

// A window as a screen stands in for a benchmark: never on screen, of the given size, in the
// product's light theme unless themed is false or KIVO_BENCH_UNTHEMED is set, with a column without
// margins for what it shows. The caller owns it.
std::unique_ptr<QWidget> benchWindow(QSize size, bool themed = true);
QVBoxLayout *columnOf(QWidget &window);

// Shows the window, delivers what is posted and paints it once.
void showAndPaint(QWidget &window);

enum class Toward { end, top };
// Scrolls the area a page at a time to its end (or its top), repainting each page; the pages painted.
int scrollThrough(QAbstractScrollArea *area, Toward toward = Toward::end);

// A list screen as its benchmark builds it.
struct ListScene
{
    // Lives longer than the window: the providers and settings the screen reads.
    std::shared_ptr<void> keep;
    std::unique_ptr<QWidget> window;
    QAbstractScrollArea *area = nullptr;
    // Where it stands at first (the end for a thread at its newest message): the scroll goes to the
    // other end.
    Toward toward = Toward::end;
    // The heights of its rows, for the bare list of the same rows; empty reads them from area when
    // it is a QListView.
    std::function<std::vector<int>()> rowHeights;
    // Shows and paints it the first time (empty: showAndPaint).
    std::function<void()> present;
    // Called after the first paint, before the scroll is timed (photos decoded, as while it lives).
    std::function<void()> settle;
    // True when the scene shows what it should (its rows, a scroll bar); checked after the first paint.
    std::function<bool()> shown;
};

// Registers the paired benchmarks of a list screen, each timed by hand:
//   BM_<name>FirstPaint, BM_<name>Scroll: make() and the first paint; then the scroll to the other end.
//   BM_<name>Bare…: a bare QListView of the same texts and row heights, at the same place in a
//     window of the same size (its model built in the timed part).
//   BM_<name>OneLine…: the same texts, one line a row (the plainest list; with taller rows it
//     scrolls fewer pages).
// texts are the rows' main texts, one a row.
void registerListBenchmarks(const std::string &name, std::function<ListScene()> make, QStringList texts);

// The texts of a list's rows: member of each item.
template<typename Items, typename Member>
QStringList textsOf(const Items &items, Member member)
{
    QStringList texts;
    for (const auto &item : items)
        texts << std::invoke(member, item);
    return texts;
}

} // namespace kivo::bench
