import QtQuick
import QtQuick.Controls
import Lumavert.Ui

// The settings pane: the tab bar, a hairline, and the selected tab's groups in a scroll view.
Rectangle {
    id: view

    property QtObject pane
    property QtObject keySection
    property QtObject overrides

    color: Tokens.canvas

    Column {
        id: bar
        width: parent.width

        Item {
            width: parent.width
            height: 34 + 52 + 12

            Row {
                objectName: "tabBar"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 34
                spacing: 4

                Repeater {
                    model: view.pane.tabs

                    Rectangle {
                        id: button
                        readonly property bool selected: view.pane.tab === modelData.tab
                        objectName: "tab-" + modelData.tab
                        width: 84
                        height: 52
                        radius: 8
                        color: selected ? Tokens.selection : "transparent"
                        Accessible.role: Accessible.PageTab
                        Accessible.name: modelData.title
                        Accessible.selected: selected

                        Column {
                            anchors.centerIn: parent
                            spacing: 3

                            Item {
                                width: 22
                                height: 22
                                anchors.horizontalCenter: parent.horizontalCenter
                                Icon {
                                    anchors.centerIn: parent
                                    name: modelData.icon
                                    size: 18
                                    color: button.selected ? Tokens.primary : Tokens.ink2
                                }
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                textFormat: Text.PlainText
                                text: modelData.title
                                font: Typography.sized(12, button.selected ? Font.DemiBold
                                                                           : Font.Normal)
                                color: button.selected ? Tokens.ink : Tokens.ink2
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: view.pane.selectTab(modelData.tab)
                        }
                    }
                }
            }
        }
        Rectangle {
            width: parent.width
            height: 0.5
            color: Tokens.hairline
        }
    }

    Loader {
        id: page
        objectName: "page"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        // A new tab starts scrolled to the top.
        property string shownTab: view.pane.tab
        sourceComponent: scroller
        onShownTabChanged: {
            sourceComponent = null
            sourceComponent = scroller
        }
    }

    Component {
        id: scroller

        ScrollView {
            id: scroll
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AsNeeded

            Item {
                width: scroll.availableWidth
                implicitHeight: column.implicitHeight + 48

                Column {
                    id: column
                    objectName: "groups"
                    y: 24
                    width: Math.min(640, parent.width - 80)
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 24

                    Column {
                        visible: view.pane.tab === "account"
                        width: parent.width
                        spacing: 8

                        GeminiKeyGroup {
                            objectName: "geminiGroup"
                            width: parent.width
                            section: view.keySection
                        }
                        Text {
                            width: parent.width
                            leftPadding: 16
                            rightPadding: 16
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                            font: Typography.sized(12, Font.Normal)
                            color: Tokens.ink2
                            text: qsTr("Saved on this computer and sent only to Google. On Google's free plan, Google may use your audio to improve its products.")
                        }
                        Text {
                            objectName: "getKey"
                            leftPadding: 16
                            textFormat: Text.PlainText
                            font: Typography.sized(12, Font.Medium)
                            color: Tokens.primary
                            text: qsTr("Get a key ↗")
                            Accessible.role: Accessible.Link
                            Accessible.name: text
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: Qt.openUrlExternally("https://aistudio.google.com/apikey")
                            }
                        }
                    }
                    AdvancedGroup {
                        objectName: "advancedGroup"
                        visible: view.pane.tab === "advanced"
                        width: parent.width
                        overrides: view.overrides
                    }
                }
            }
        }
    }
}
