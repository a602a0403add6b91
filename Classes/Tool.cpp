/*
 * Moves a tool between tray, hand and away by changing its state, its sound loops and which
 * picture shows. A touch runs take, grip and follow, then one of the endings, which go through
 * letGo before any motion starts. The two gliding endings finish in a call-back to backOnTable, so
 * onTable() stays false until the motion is over.
 */
#include "Tool.h"

#include "Layout.h"
#include "RescueHelpers.h"
#include "ScreenShell.h"
#include "eng/Audio.h"
#include "eng/InstantActions.h"
#include "eng/IntervalActions.h"
#include "eng/Node.h"

namespace lunetta {

Tool::Tool(const Layout& nodes, const ToolRow& row) : Tool(nodes.node(row.node, row.index), row) {
    twin_ = row.twin ? nodes.node(row.twin) : nullptr;
    icon_ = row.icon ? nodes.node(row.icon, row.iconIndex) : nullptr;
    // Replaces the home that the delegated constructor read from the node's current position,
    // which an entrance may not have finished changing.
    home_ = row.landed ? nodes.to(row.node, row.index) : nodes.at(row.node, row.index);
}

Tool::Tool(eng::Node* node, const ToolRow& row)
    : node_(node),
      home_(node ? node->position() : eng::Point{}),
      heldSound_(row.heldSound),
      reveal_(row.reveal),
      takeKeepsActions_(row.takeKeepsActions),
      soundEachGrip_(row.soundEachGrip),
      state_(row.ready ? ToolState::OnTable : ToolState::Away),
      heldTag_(row.heldTag) {}

void Tool::take() {
    if (!node_) return;
    if (!takeKeepsActions_) {
        node_->stopAllActions();
        if (twin_) twin_->stopAllActions();
    }
    show(true);
    state_ = ToolState::InHand;
}

void Tool::grip() {
    if (!node_ || (held_ && !soundEachGrip_)) return;  // a second grip would start a second loop
    held_ = true;
    if (heldTag_) node_->setTag(heldTag_);
    if (heldSound_) sounds_.push_back(eng::Audio::instance().playEffect(heldSound_, true));
}

void Tool::follow(eng::Point p) {
    if (!held_ || !node_) return;
    node_->setPosition(p);
    if (twin_) twin_->setPosition(p);
}

void Tool::place() {
    letGo(ToolState::Away);
}

void Tool::release(eng::Action* then) {
    letGo(ToolState::Away);
    if (!node_) return;
    // The glide runs on the tool's node, which dies before the screen that holds this tool.
    lunetta::sendHome(
        node_, home_,
        eng::Sequence::create({eng::CallFunc::create([this] { backOnTable(); }), then}));
}

void Tool::glide(eng::Point to, float seconds, eng::Action* then) {
    letGo(ToolState::Away);
    if (!node_) return;
    node_->runAction(
        eng::Sequence::create({eng::MoveTo::create(seconds, to),
                               eng::CallFunc::create([this] { backOnTable(); }), then}));
}

void Tool::drop() {
    // Passing the current state keeps it: a tool in hand stays InHand with held() false, so a
    // later grip can pick it up without another take.
    letGo(state_);
}

void Tool::backOnTable() {
    show(false);
    state_ = ToolState::OnTable;
}

void Tool::letGo(ToolState to) {
    held_ = false;
    state_ = to;
    if (heldTag_ && node_) node_->setTag(0);
    // Two grips with soundEachGrip leave two ids here, and both loops must stop.
    for (unsigned id : sounds_)
        screen_loops::stopLive(id);
    sounds_.clear();
}

void Tool::show(bool out) {
    // Without a tray picture the node's look is left alone, so it stays in view when back on the
    // table.
    if (!icon_ || !node_) return;  // its own tray picture, or none at all
    icon_->setVisible(!out);
    if (reveal_ == Reveal::Visible)
        node_->setVisible(out);
    else
        node_->setOpacity(out ? 255 : 0);
}

}  // namespace lunetta
