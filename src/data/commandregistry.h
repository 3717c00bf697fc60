#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QDialog;
class QWidget;
class Session;

// What a screen opened from another screen is given beforehand, on top of its command's preset: the
// fleet calendar opens a rental or reservation by its contract number, and rent-out on a vehicle and a day.
struct ScreenChoice {
    // The rental (or reservation) to show. A list screen opens with its list restricted to the rows of this
    // 合同号 and the first of them current; a screen working on one contract loads it as if it had been
    // entered.
    QString contract;
    // Vehicles to rent or reserve (rent-out and reservation: the first is put in the plate box, to be
    // listed and charged as usual once the rate kind and the period are chosen).
    QStringList plates;
    // The start of the period (rent-out and reservation: 租车时间, date and time). Invalid: the screen's own
    // default.
    QDateTime start;

    bool isEmpty() const { return contract.isEmpty() && plates.isEmpty() && !start.isValid(); }
};

// What a command sets on its screen before showing it.
struct ScreenPreset {
    QString formClass;              // the screen's class, e.g. "Tfrmaccount"; empty: not a screen
    QString caption;                // the screen's caption
    std::optional<QString> period;  // the period word the screen interprets (statistics and rankings)
    QStringList hiddenButtons;      // buttons hidden for a read-only variant (with the separator after them)
    QStringList hiddenGroups;       // groups hidden likewise
    QString sql;                    // the query the screen's dataset is set to and opened with
    bool reopenQuery = false;       // the screen's query is closed and opened again
    bool clearContract = false;     // the contract-number label emptied, the remembered number cleared
    QString check;                  // "CheckLeaseExpiry" or "CheckInspectionDue": the screen is shown
                                    // only when that check finds rows
    ScreenChoice choice;            // set when another screen opens the command (run(name, choice))
};

// A screen that takes what its command presets (list screens, statistics and ranking screens). The registry
// applies the preset after creating the screen, before it sets the caption.
class PresetScreen {
  public:
    virtual ~PresetScreen() = default;
    virtual void applyPreset(const ScreenPreset& preset) = 0;
};

// One command of the main window.
struct CommandEntry {
    QString name;         // the command's name: the caption of its menu item (or toolbar button)
    QStringList aliases;  // other captions that name it (toolbar buttons opening the same thing)
    ScreenPreset preset;
    QString right;  // the operator's menu right the command needs (data/rights.h); empty: none
};

// The command map of the main window: every menu item, toolbar button and drop-down item runs a command by
// name. A command runs its handler when one is set; otherwise it creates its screen through the factory
// registered for the screen's class, gives it the preset, shows it modally and destroys it. A command with
// neither (a screen not built yet) is present and disabled. Adding a screen is one registerScreen call.
class CommandRegistry : public QObject {
    Q_OBJECT
  public:
    using Handler = std::function<void()>;
    // Creates the screen for a command; the factory applies the screen-specific parts of the preset
    // (period, hidden buttons, query). The registry sets the caption afterwards when the preset has one.
    using ScreenFactory =
        std::function<std::unique_ptr<QDialog>(const ScreenPreset& preset, QWidget* parent)>;
    using Check = std::function<bool()>;

    CommandRegistry(Session& session, QWidget* parentWidget, QObject* parent = nullptr);
    ~CommandRegistry() override;

    void add(CommandEntry entry);
    // By name or alias; nullptr when there is none.
    const CommandEntry* find(const QString& name) const;
    QStringList names() const;

    // The command's own operation, replacing any screen. False when there is no such command.
    bool setHandler(const QString& name, Handler handler);
    // The factory for every command whose preset names formClass.
    void registerScreen(const QString& formClass, ScreenFactory factory);
    // The common case: the screen is constructed from the session and the parent widget.
    template <class Screen>
    void registerDialog(const QString& formClass) {
        Session* session = &session_;
        registerScreen(formClass, [session](const ScreenPreset&, QWidget* parent) {
            return std::unique_ptr<QDialog>(new Screen(*session, parent));
        });
    }
    Session& session() const { return session_; }
    bool hasScreen(const QString& formClass) const;
    // The check a preset names ("CheckLeaseExpiry", "CheckInspectionDue").
    void setCheck(const QString& checkName, Check check);

    // A handler, or a registered screen (and its check, when it has one).
    bool isAvailable(const QString& name) const;
    // Runs the command. False (and nothing happens) when it is unknown or not available; refused with a
    // message (and false) when the operator lacks the command's right, whoever asks.
    bool run(const QString& name);
    // Runs the command from another screen, its preset completed by what that screen chose (preset.choice).
    bool run(const QString& name, const ScreenChoice& choice);
    // True while a command runs.
    bool busy() const { return running_ > 0; }

    // Makes action run the command; the action is enabled when the command is available and the action is
    // permitted. An action is permitted until told otherwise.
    void bind(QAction* action, const QString& name);
    void setPermitted(QAction* action, bool permitted);
    bool isPermitted(const QAction* action) const;
    bool isBound(const QAction* action) const;
    // The actions bound to the command (name or alias).
    QList<QAction*> actions(const QString& name) const;

  Q_SIGNALS:
    // A command has run to its end (its screen closed).
    void finished(const QString& name);

  private:
    struct Binding {
        QPointer<QAction> action;
        QString command;
        bool permitted = true;
    };
    int indexOf(const QString& name) const;
    void refresh();
    void runScreen(const CommandEntry& entry);

    Session& session_;
    QWidget* parentWidget_;
    std::vector<CommandEntry> entries_;
    QHash<QString, int> index_;  // name and aliases -> entry
    QHash<int, Handler> handlers_;
    QHash<QString, ScreenFactory> screens_;
    QHash<QString, Check> checks_;
    std::vector<Binding> bindings_;
    int running_ = 0;
};
