// SPDX-License-Identifier: GPL-3.0-or-later
#include "TComComboBox.h"

#include "BaudRate.h"
#include "ComPort.h"
#include "PortList.h"
#include "PortNameText.h"

TComComboBox::TComComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    // activated comes only from the user's choices, never from setCurrentIndex, so showPortSetting
    // never writes back to the port.
    connect(this, &QComboBox::activated, this, &TComComboBox::chosen);
}

void TComComboBox::setComPort(TComPort* port) {
    m_comPort = port;
    showPortSetting();
}

void TComComboBox::setComProperty(TComProperty property) {
    m_comProperty = property;
    // The list is refilled first because showPortSetting looks the value up among the new entries.
    fillList();
    showPortSetting();
}

void TComComboBox::fillList() {
    clear();
    switch (m_comProperty) {
    case cpPort:
        for (const std::string& port : listSerialPorts())
            addItem(portNameText(port));
        break;
    case cpBaudRate:
        // In the order of TBaudRate, so an entry's position is its rate.
        for (int i = 0; i < kBaudRateCount; ++i)
            addItem(QString::fromStdString(baudRateName(static_cast<TBaudRate>(i))));
        break;
    case cpNone:
        break;
    }
}

void TComComboBox::showPortSetting() {
    if (m_comPort == nullptr)
        return;
    switch (m_comProperty) {
    case cpPort:
        // findText gives -1 when the port's name is not listed, which leaves no entry selected.
        setCurrentIndex(findText(portNameText(m_comPort->port()), Qt::MatchExactly));
        break;
    case cpBaudRate:
        setCurrentIndex(static_cast<int>(m_comPort->baudRate()));
        break;
    case cpNone:
        break;
    }
}

void TComComboBox::applySetting() {
    // With no entry selected (index -1) the port keeps its setting.
    if (m_comPort == nullptr || currentIndex() < 0)
        return;
    switch (m_comProperty) {
    case cpPort:
        // portNameOf turns the entry back into the name that portNameText made it from in
        // fillList.
        m_comPort->setPort(portNameOf(currentText()));
        break;
    case cpBaudRate:
        m_comPort->setBaudRate(static_cast<TBaudRate>(currentIndex()));
        break;
    case cpNone:
        break;
    }
}

void TComComboBox::chosen() {
    if (!m_autoApply)
        return;
    // With a guard, any exception from the port's setters reaches the owner's error handling
    // rather than Qt.
    if (m_guard)
        m_guard([this] { applySetting(); });
    else
        applySetting();
}
