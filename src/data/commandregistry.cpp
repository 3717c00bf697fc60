/*
 * Keeps the main window's commands in a vector, found through a hash of names and aliases.
 * Handlers are keyed by entry position, while screen factories and checks are keyed by name. run
 * resolves the name, checks availability and the operator's right, then calls the handler or
 * builds, presets and shows the screen modally, and emits finished. Every change to handlers,
 * screens, checks, bindings or permissions calls refresh, which re-enables each bound action from
 * its permission and its command's availability.
 */
#include "data/commandregistry.h"

#include <QAction>
#include <QDialog>

#include "data/rights.h"
#include "data/session.h"

CommandRegistry::CommandRegistry(Session& session, QWidget* parentWidget, QObject* parent)
    : QObject(parent), session_(session), parentWidget_(parentWidget) {}

CommandRegistry::~CommandRegistry() = default;

void CommandRegistry::add(CommandEntry entry) {
    // Names and aliases map to the entry's position, and positions stay valid because entries are
    // only appended. A key already present is redirected to the new entry. add does not refresh,
    // so actions already bound to this name keep their state until the next refresh.
    const int at = static_cast<int>(entries_.size());
    index_.insert(entry.name, at);
    for (const QString& alias : entry.aliases) index_.insert(alias, at);
    entries_.push_back(std::move(entry));
}

int CommandRegistry::indexOf(const QString& name) const {
    auto it = index_.constFind(name);
    // Exact key first, then the trimmed name, so a caption with stray spaces still finds its
    // entry; stored keys are never trimmed.
    if (it == index_.constEnd()) it = index_.constFind(name.trimmed());
    return it == index_.constEnd() ? -1 : it.value();
}

const CommandEntry* CommandRegistry::find(const QString& name) const {
    const int at = indexOf(name);
    // The pointer is into entries_ and is invalidated when a later add reallocates the vector.
    return at < 0 ? nullptr : &entries_[static_cast<size_t>(at)];
}

QStringList CommandRegistry::names() const {
    QStringList out;
    for (const CommandEntry& e : entries_) out << e.name;
    return out;
}

bool CommandRegistry::setHandler(const QString& name, Handler handler) {
    const int at = indexOf(name);
    if (at < 0) return false;
    // Keyed by position, one handler serves the name and all its aliases. An empty handler removes
    // it, and the command falls back to its screen.
    if (handler)
        handlers_.insert(at, std::move(handler));
    else
        handlers_.remove(at);
    refresh();
    return true;
}

void CommandRegistry::registerScreen(const QString& formClass, ScreenFactory factory) {
    if (factory)
        screens_.insert(formClass, std::move(factory));
    else
        screens_.remove(formClass);
    refresh();
}

bool CommandRegistry::hasScreen(const QString& formClass) const {
    return screens_.contains(formClass);
}

void CommandRegistry::setCheck(const QString& checkName, Check check) {
    if (check)
        checks_.insert(checkName, std::move(check));
    else
        checks_.remove(checkName);
    refresh();
}

bool CommandRegistry::isAvailable(const QString& name) const {
    const int at = indexOf(name);
    if (at < 0) return false;
    // A handler alone makes the command available. A screen needs its factory and, if the preset
    // names a check, that check registered; the check is only looked up here and is run in
    // runScreen.
    if (handlers_.contains(at)) return true;
    const ScreenPreset& preset = entries_[static_cast<size_t>(at)].preset;
    if (preset.formClass.isEmpty() || !screens_.contains(preset.formClass)) return false;
    return preset.check.isEmpty() || checks_.contains(preset.check);
}

bool CommandRegistry::run(const QString& name) {
    return run(name, ScreenChoice());
}

bool CommandRegistry::run(const QString& name, const ScreenChoice& choice) {
    if (!isAvailable(name)) return false;
    const int at = indexOf(name);
    // Copies: a handler may register or replace commands while it runs.
    CommandEntry entry = entries_[static_cast<size_t>(at)];
    if (!rights::require(session_, entry.right, rights::Action::Use)) return false;
    entry.preset.choice = choice;
    {
        // A counter, not a flag, because a handler or screen can run another command. The Leave
        // guard decrements it even when the handler or screen throws.
        ++running_;
        struct Leave {
            int& count;
            ~Leave() { --count; }
        } leave{running_};
        if (auto it = handlers_.constFind(at); it != handlers_.constEnd()) {
            // The handler is copied out of the hash before the call, so one that replaces or
            // removes itself does not destroy the function it is running in.
            const Handler handler = it.value();
            handler();
        } else {
            runScreen(entry);
        }
    }
    // Also emitted when runScreen stopped early, either because the check found nothing or because
    // the factory gave no screen; not emitted when the handler or screen throws.
    Q_EMIT finished(entry.name);
    return true;
}

void CommandRegistry::runScreen(const CommandEntry& entry) {
    const ScreenPreset& preset = entry.preset;
    if (!preset.check.isEmpty()) {
        const Check check = checks_.value(preset.check);
        if (!check()) return;
    }
    const ScreenFactory factory = screens_.value(preset.formClass);
    std::unique_ptr<QDialog> screen = factory(preset, parentWidget_);
    if (!screen) return;
    // Screens implementing PresetScreen get the whole preset, choice included. The caption is set
    // afterwards, so it wins over any title set by the factory or applyPreset.
    if (auto* target = dynamic_cast<PresetScreen*>(screen.get())) target->applyPreset(preset);
    if (!preset.caption.isEmpty()) screen->setWindowTitle(preset.caption);
    // The unique_ptr destroys the screen when exec returns.
    session_.modal().exec(*screen);
}

void CommandRegistry::bind(QAction* action, const QString& name) {
    bindings_.push_back({action, name, true});
    // The lambda captures the name, not the position, so the action follows whatever entry the
    // name resolves to when triggered.
    connect(action, &QAction::triggered, this, [this, name] { run(name); });
    refresh();
}

void CommandRegistry::setPermitted(QAction* action, bool permitted) {
    for (Binding& b : bindings_)
        if (b.action == action) b.permitted = permitted;
    refresh();
}

bool CommandRegistry::isPermitted(const QAction* action) const {
    for (const Binding& b : bindings_)
        if (b.action == action) return b.permitted;
    // Actions never bound count as permitted.
    return true;
}

bool CommandRegistry::isBound(const QAction* action) const {
    for (const Binding& b : bindings_)
        if (b.action == action) return true;
    return false;
}

QList<QAction*> CommandRegistry::actions(const QString& name) const {
    const int at = indexOf(name);
    QList<QAction*> out;
    if (at < 0) return out;
    for (const Binding& b : bindings_)
        if (b.action && indexOf(b.command) == at) out << b.action.data();
    return out;
}

void CommandRegistry::refresh() {
    for (const Binding& b : bindings_)
        if (b.action) b.action->setEnabled(b.permitted && isAvailable(b.command));
}
