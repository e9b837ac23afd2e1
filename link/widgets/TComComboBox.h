// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

#include <functional>

class TComPort;

// A drop-down list bound to one setting of a TComPort: its port name (cpPort) or
// its baud rate (cpBaudRate). The list is filled when the setting is chosen and
// shows the port's current value once the port is set. With AutoApply, a choice
// by the user goes to the port at once.
class TComComboBox : public QComboBox {
    Q_OBJECT
public:
    enum TComProperty { cpNone, cpPort, cpBaudRate };
    Q_ENUM(TComProperty)

    // Runs the work of applying a choice. The port layer reports failures as
    // exceptions, which must never unwind into Qt: the owner passes its error
    // handling here. Without one the exception goes to the application object.
    using Guard = std::function<void(const std::function<void()>&)>;

    explicit TComComboBox(QWidget* parent = nullptr);

    TComPort* comPort() const { return m_comPort; }
    void setComPort(TComPort* port);

    TComProperty comProperty() const { return m_comProperty; }
    // cpPort: the serial ports of this computer, read now and not again.
    // cpBaudRate: "Custom", "110", ... "256000".
    void setComProperty(TComProperty property);

    bool autoApply() const { return m_autoApply; }
    void setAutoApply(bool autoApply) { m_autoApply = autoApply; }

    void setGuard(Guard guard) { m_guard = std::move(guard); }

    // Selects the entry of the port's current value, or none if it is not listed.
    void showPortSetting();
    // Gives the selected entry to the port (what a choice does with AutoApply).
    void applySetting();

private:
    void fillList();
    void chosen();

    TComPort* m_comPort = nullptr;
    TComProperty m_comProperty = cpNone;
    bool m_autoApply = false;
    Guard m_guard;
};
