import QtQuick
import Lumavert.Ui

// The page's tabs in a row over a hairline; the chosen one is darker and underlined.
Item {
    id: bar

    // tab and title of each tab.
    property var tabs: []
    property string current
    signal selected(string tab)

    implicitHeight: row.implicitHeight

    Row {
        id: row
        spacing: 20

        Repeater {
            model: bar.tabs

            Item {
                readonly property bool isCurrent: modelData.tab === bar.current
                objectName: "tab-" + modelData.tab
                width: label.implicitWidth
                height: label.implicitHeight + 8 + 2
                activeFocusOnTab: true
                Keys.onSpacePressed: bar.selected(modelData.tab)
                Keys.onReturnPressed: bar.selected(modelData.tab)
                Keys.onEnterPressed: bar.selected(modelData.tab)
                FocusMark {}
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.title
                Accessible.selected: isCurrent
                Accessible.onPressAction: bar.selected(modelData.tab)

                Text {
                    id: label
                    text: modelData.title
                    textFormat: Text.PlainText
                    font: Typography.sized(15, parent.isCurrent ? Font.DemiBold : Font.Medium)
                    color: parent.isCurrent ? Tokens.ink : Tokens.ink2
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 2
                    color: parent.isCurrent ? Tokens.ink : "transparent"
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: bar.selected(modelData.tab)
                }
            }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Tokens.hairline
    }
}
