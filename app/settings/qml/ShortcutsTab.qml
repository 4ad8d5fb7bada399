import QtQuick
import Lumavert.Ui

// The Shortcuts tab: the keys the user holds, and the recordable shortcuts of ten actions.
Column {
    id: tab

    property QtObject pane
    property QtObject shortcuts
    property bool moreExpanded: false

    width: parent ? parent.width : implicitWidth
    spacing: 24

    SettingsGroup {
        title: qsTr("The keys you'll use")

        Repeater {
            model: tab.pane.texts.keyRows

            Column {
                width: parent.width

                RowDivider { visible: index > 0 }
                Item {
                    objectName: "keyRow-" + index
                    width: parent.width
                    height: Math.max(44, keyTexts.implicitHeight + 24)

                    Column {
                        id: keyTexts
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 32 - keys.width - 16
                        spacing: 2

                        Text {
                            text: modelData.title
                            textFormat: Text.PlainText
                            font: Typography.sized(14, Font.DemiBold)
                            color: Tokens.ink
                        }
                        Text {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: modelData.detail
                            textFormat: Text.PlainText
                            font: Typography.sized(12, Font.Normal)
                            color: Tokens.ink2
                        }
                    }
                    Row {
                        id: keys
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4

                        Repeater {
                            model: modelData.keys

                            Row {
                                spacing: 4
                                Text {
                                    visible: index > 0
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "+"
                                    textFormat: Text.PlainText
                                    font: Typography.sized(12, Font.Normal)
                                    color: Tokens.ink3
                                }
                                Keycap {
                                    label: modelData
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    Column {
        width: parent.width
        spacing: 8

        MouseArea {
            objectName: "moreShortcuts"
            width: parent.width
            height: 28
            cursorShape: Qt.PointingHandCursor
            Accessible.onPressAction: tab.moreExpanded = !tab.moreExpanded
            activeFocusOnTab: true
            Keys.onSpacePressed: tab.moreExpanded = !tab.moreExpanded
            Keys.onReturnPressed: tab.moreExpanded = !tab.moreExpanded
            Keys.onEnterPressed: tab.moreExpanded = !tab.moreExpanded
            FocusMark {}
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("More shortcuts")
            Accessible.description: tab.moreExpanded ? qsTr("Expanded") : qsTr("Collapsed")
            onClicked: tab.moreExpanded = !tab.moreExpanded

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.right"
                    size: 12
                    color: Tokens.ink2
                    rotation: tab.moreExpanded ? 90 : 0
                    Behavior on rotation { SettingsMotion {} }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("More shortcuts")
                    textFormat: Text.PlainText
                    font: Typography.sized(14, Font.DemiBold)
                    color: Tokens.ink
                }
            }
        }
        SettingsReveal {
            SettingsGroup {
                objectName: "shortcutRows"
                visible: tab.moreExpanded

                Repeater {
                    model: tab.pane.texts.shortcuts

                    Column {
                        width: parent.width

                        RowDivider { visible: index > 0 }
                        SettingsRow {
                            objectName: "shortcut-" + modelData.name
                            title: modelData.title
                            subtitle: modelData.detail

                            ShortcutRecorder {
                                shortcuts: tab.shortcuts
                                name: modelData.name
                            }
                        }
                    }
                }
            }
        }
    }
}
