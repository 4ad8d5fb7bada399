import QtQuick
import Lumavert.Ui

// The last seven days of dictation: words and the change on the week before, time saved and
// speed, which days had dictation, the streak, and the way to all insights.
CardBackground {
    id: panel

    // A DictationWeekPanelModel.
    property var model
    signal allInsights()

    padding: 16
    Accessible.role: Accessible.Grouping
    Accessible.name: "This week's dictation"

    Column {
        width: parent.width

        Text {
            text: "THIS WEEK"
            textFormat: Text.PlainText
            font.family: Typography.sized(12, Font.Medium).family
            font.pixelSize: 12
            font.weight: Font.Medium
            font.letterSpacing: 0.6
            color: Tokens.ink3
            bottomPadding: 12
        }
        Text {
            objectName: "noDictation"
            visible: panel.model && !panel.model.hasWords
            width: parent.width
            text: "No dictation in the last 7 days."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Typography.sized(13, Font.Normal)
            color: Tokens.ink2
            bottomPadding: 16
        }
        Column {
            visible: panel.model && panel.model.hasWords
            width: parent.width
            BigFigure {
                objectName: "wordFigure"
                size: 30
                text: panel.model ? panel.model.wordsFigure : ""
                runs: panel.model ? panel.model.runs(text) : []
                unit: panel.model ? panel.model.wordsUnit : ""
            }
            Text {
                objectName: "comparison"
                width: parent.width
                topPadding: 4
                bottomPadding: 16
                text: panel.model ? panel.model.comparison : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Typography.sized(12, Font.Normal)
                color: Tokens.ink2
            }
            Row {
                objectName: "statsRow"
                width: parent.width
                spacing: 12
                bottomPadding: visible ? 16 : 0
                visible: saved.visible || speed.visible
                Column {
                    id: saved
                    visible: panel.model && panel.model.savedFigure !== ""
                    width: speed.visible ? (parent.width - 12) / 2 : parent.width
                    spacing: 4
                    BigFigure {
                        objectName: "savedFigure"
                        size: 22
                        text: panel.model ? panel.model.savedFigure : ""
                        runs: panel.model ? panel.model.runs(text) : []
                    }
                    Text {
                        text: "saved"
                        textFormat: Text.PlainText
                        font: Typography.sized(12, Font.Normal)
                        color: Tokens.ink2
                    }
                }
                Column {
                    id: speed
                    visible: panel.model && panel.model.speedFigure !== ""
                    width: saved.visible ? (parent.width - 12) / 2 : parent.width
                    spacing: 4
                    BigFigure {
                        objectName: "speedFigure"
                        size: 22
                        text: panel.model ? panel.model.speedFigure : ""
                        runs: panel.model ? panel.model.runs(text) : []
                        unit: "wpm"
                    }
                    Text {
                        text: "your speed"
                        textFormat: Text.PlainText
                        font: Typography.sized(12, Font.Normal)
                        color: Tokens.ink2
                    }
                }
            }
        }
        Row {
            objectName: "weekCells"
            x: 3
            width: parent.width - 6
            spacing: 6
            Accessible.role: Accessible.StaticText
            Accessible.name: panel.model ? panel.model.daysLabel : ""
            Repeater {
                model: panel.model ? panel.model.days : []
                Column {
                    id: cell
                    required property var modelData
                    required property int index
                    width: (parent.width - 6 * 6) / 7
                    spacing: 4
                    Item {
                        width: parent.width
                        height: 26
                        DiagonalGradient {
                            anchors.fill: parent
                            visible: cell.modelData.active
                            radius: 6
                            colors: Tokens.aiColors
                        }
                        Rectangle {
                            anchors.fill: parent
                            visible: !cell.modelData.active
                            radius: 6
                            color: Tokens.group
                        }
                        Rectangle {
                            objectName: cell.index === 6 ? "todayRing" : ""
                            visible: cell.index === 6
                            anchors.fill: parent
                            anchors.margins: -3
                            radius: 8
                            color: "transparent"
                            border.width: 1.5
                            border.color: Tokens.primary
                        }
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: cell.modelData.weekday
                        textFormat: Text.PlainText
                        font: Typography.sized(10.5, Font.Normal)
                        color: Tokens.ink3
                        Accessible.ignored: true
                    }
                }
            }
        }
        Text {
            objectName: "streak"
            width: parent.width
            topPadding: 8
            text: panel.model ? panel.model.streak : " "
            textFormat: Text.PlainText
            font: Typography.sized(12, Font.Normal)
            color: Tokens.ink2
        }
        Item { width: 1; height: 12 }
        Rectangle {
            width: parent.width
            height: 0.5
            color: Tokens.hairline
        }
        Item { width: 1; height: 12 }
        Item {
            objectName: "allInsights"
            width: parent.width
            height: linkText.implicitHeight
            Accessible.role: Accessible.Link
            Accessible.name: "All insights"
            Accessible.onPressAction: panel.allInsights()
            activeFocusOnTab: true
            Keys.onSpacePressed: panel.allInsights()
            Keys.onReturnPressed: panel.allInsights()
            FocusMark {}
            Text {
                id: linkText
                text: "All insights"
                textFormat: Text.PlainText
                font: Typography.sized(13, Font.DemiBold)
                color: Tokens.primary
            }
            Icon {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                size: 13
                name: "arrow.right"
                color: Tokens.primary
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: panel.allInsights()
            }
        }
    }
}
