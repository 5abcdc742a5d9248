// SPDX-License-Identifier: MIT
#include "app/ShownResults.h"

#include "app/LayoutWidgets.h"

namespace {

// Copies the curves, the result fields and the save button's state out of the window and writes
// them back later. Reading and restoring both take their widgets from the same two lists, so an
// index means the same widget each way. The lists must stay as long as the class's arrays, which
// are indexed by them without a check.
std::array<ColouredCurve*, 3> curvesOf(const MainLayout& gui) {
    return {gui.ivcurve, gui.innercurve, gui.sheetcurve};
}

std::array<QLabel*, 6> fieldsOf(const MainLayout& gui) {
    return {gui.sheetresult, gui.sheetstand,    gui.resistresult,
            gui.resiststand, gui.conductresult, gui.conductstand};
}

} // namespace

ShownResults ShownResults::of(const MainLayout& gui) {
    ShownResults shown;
    const auto curves = curvesOf(gui);
    for (std::size_t i = 0; i < curves.size(); ++i)
        for (auto point = curves[i]->data()->constBegin(); point != curves[i]->data()->constEnd();
             ++point) {
            // Points are copied one by one, so the snapshot stays as it is when the curve gets
            // other data.
            shown.curves_[i].keys << point->key;
            shown.curves_[i].values << point->value;
        }
    const auto fields = fieldsOf(gui);
    for (std::size_t i = 0; i < fields.size(); ++i)
        shown.fields_[i] = {fields[i]->text(), fields[i]->toolTip()};
    shown.canSave_ = gui.savebtn->isEnabled();
    return shown;
}

void ShownResults::restore(MainLayout& gui) const {
    const auto curves = curvesOf(gui);
    for (std::size_t i = 0; i < curves.size(); ++i)
        curves[i]->setData(curves_[i].keys, curves_[i].values);
    const auto fields = fieldsOf(gui);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i]->setText(fields_[i].text);
        fields[i]->setToolTip(fields_[i].toolTip);
    }
    gui.savebtn->setEnabled(canSave_);
}
