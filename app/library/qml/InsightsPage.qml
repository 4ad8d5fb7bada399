import QtQuick
import QtQuick.Controls.Basic as Controls
import Lumavert.Ui
import Lumavert.App

// The insights page: for the chosen period, the time given back, one tile per feature used,
// where and when the user dictates, languages, phrases fixed and the all-time words. The
// header's button opens the share sheet.
Item {
    id: page
    objectName: "insightsPage"

    // An InsightsPageModel.
    property QtObject model
    readonly property var view: model ? model.view : ({})
    readonly property real contentWidth: Math.min(720, width - 80)
    readonly property bool wide: contentWidth >= 700

    Component.onCompleted: if (model) model.shown()

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.height + 80
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AlwaysOn }

        Column {
            id: column
            x: (page.width - width) / 2
            y: 40
            width: page.contentWidth
            spacing: 24

            // Header: title, subtitle and period picker; the share button at the trailing end.
            Item {
                width: parent.width
                height: headerColumn.height
                Column {
                    id: headerColumn
                    width: parent.width - 16 - shareButton.width
                    spacing: 12
                    PageHeader {
                        title: "Insights"
                        subtitle: "What Lumavert did for you. Worked out on this computer."
                    }
                    Row {
                        objectName: "periodPicker"
                        spacing: 0
                        Accessible.role: Accessible.PageTabList
                        Accessible.name: "Period"
                        Repeater {
                            model: page.model ? page.model.periods : []
                            Rectangle {
                                required property var modelData
                                required property int index
                                objectName: "period_" + modelData.raw
                                readonly property bool chosen: page.model && page.model.period === modelData.raw
                                width: periodLabel.implicitWidth + 24
                                height: 26
                                radius: 7
                                color: chosen ? Tokens.surface : "transparent"
                                border.width: chosen ? 0.5 : 0
                                border.color: Tokens.hairline
                                Accessible.role: Accessible.PageTab
                                Accessible.name: modelData.title
                                Accessible.selected: chosen
                                Accessible.onPressAction: page.model.period = modelData.raw
                                activeFocusOnTab: true
                                Keys.onSpacePressed: page.model.period = modelData.raw
                                Keys.onReturnPressed: page.model.period = modelData.raw
                                FocusMark {}
                                Text {
                                    id: periodLabel
                                    anchors.centerIn: parent
                                    text: parent.modelData.title
                                    textFormat: Text.PlainText
                                    font: Typography.sized(13, parent.chosen ? Font.DemiBold : Font.Normal)
                                    color: parent.chosen ? Tokens.ink : Tokens.ink2
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: page.model.period = parent.modelData.raw
                                }
                            }
                        }
                    }
                }
                Item {
                    id: shareButton
                    objectName: "shareButton"
                    anchors.right: parent.right
                    width: 32
                    height: 28
                    enabled: page.model && page.model.shareEnabled
                    opacity: enabled ? 1 : 0.4
                    Accessible.role: Accessible.Button
                    Accessible.name: "Share a card"
                    Accessible.onPressAction: if (enabled) page.model.share()
                    activeFocusOnTab: true
                    Keys.onSpacePressed: page.model.share()
                    Keys.onReturnPressed: page.model.share()
                    FocusMark {}
                    Rectangle {
                        anchors.fill: parent
                        radius: 7
                        color: Tokens.alpha(Tokens.ink, shareMouse.pressed ? 0.14 : shareMouse.containsMouse ? 0.08 : 0)
                    }
                    Icon {
                        anchors.centerIn: parent
                        size: 15
                        name: "square.and.arrow.up"
                        color: Tokens.ink
                    }
                    MouseArea {
                        id: shareMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: page.model.share()
                    }
                    ShellToolTip {
                        shown: shareMouse.containsMouse
                        text: "Share a card"
                    }
                }
            }

            // An empty report: only the empty state.
            Column {
                objectName: "emptyState"
                visible: page.view.empty === true
                width: parent.width
                topPadding: 48
                spacing: 8
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: 36
                    name: "chart.bar.xaxis"
                    color: Tokens.ink3
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Your insights will show here"
                    textFormat: Text.PlainText
                    font: Typography.sized(17, Font.DemiBold)
                    color: Tokens.ink
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "Dictate, ask, record a meeting or drop in a voice message. Everything stays on this computer."
                    textFormat: Text.PlainText
                    font: Typography.sized(13, Font.Normal)
                    color: Tokens.ink2
                }
            }

            Column {
                id: body
                objectName: "body"
                visible: page.view.empty !== true
                width: parent.width
                spacing: 16
                // The placeholder while the period's report is loading.
                opacity: page.view.placeholder === true ? 0.35 : 1

                // Hero: the time given back.
                CardBackground {
                    objectName: "hero"
                    width: parent.width
                    height: heroColumn.implicitHeight + 48
                    padding: 24
                    Column {
                        id: heroColumn
                        width: parent.width
                        spacing: 8
                        Text {
                            objectName: "heroLead"
                            text: page.view.lead || ""
                            textFormat: Text.PlainText
                            font: Typography.sized(13, Font.Normal)
                            color: Tokens.ink2
                        }
                        GradientText {
                            objectName: "heroAmount"
                            width: parent.width
                            height: 52
                            text: page.view.amount || ""
                            font: Typography.sized(44, Font.DemiBold)
                            colors: Tokens.aiColors
                            minimumScale: 0.6
                        }
                        Text {
                            objectName: "heroSentence"
                            width: parent.width
                            wrapMode: Text.Wrap
                            // The figure stands out: semibold, in the ink colour.
                            text: page.view.sentenceFigure
                                ? page.view.sentenceLead + "<b><font color='" + Tokens.ink + "'>"
                                  + page.view.sentenceFigure + "</font></b>" + page.view.sentenceTail
                                : (page.view.sentenceLead || "")
                            textFormat: page.view.sentenceFigure ? Text.StyledText : Text.PlainText
                            font: Typography.sized(13, Font.Normal)
                            color: Tokens.ink2
                        }
                        Column {
                            objectName: "breakdown"
                            visible: (page.view.breakdown || []).length > 0
                            width: parent.width
                            topPadding: 8
                            spacing: 8
                            SegmentBar {
                                width: parent.width
                                height: 10
                                fractions: (page.view.breakdown || []).map(s => s.fraction)
                                colors: (page.view.breakdown || []).map(s => Tokens.aiColor(s.position, 1))
                            }
                            Legend { entries: page.view.breakdown || [] }
                        }
                    }
                }

                // Tiles: three columns when there is room, else two.
                Grid {
                    id: tiles
                    objectName: "tiles"
                    width: parent.width
                    columns: page.wide ? 3 : 2
                    columnSpacing: 12
                    rowSpacing: 12
                    readonly property real cell: (width - (columns - 1) * columnSpacing) / columns
                    Repeater {
                        model: page.view.tiles || []
                        CardBackground {
                            required property var modelData
                            objectName: "tile_" + modelData.title
                            width: tiles.cell
                            height: Math.max(132, tileColumn.implicitHeight + 32)
                            padding: 16
                            Column {
                                id: tileColumn
                                width: parent.width
                                spacing: 8
                                Row {
                                    spacing: 6
                                    Icon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        size: 13
                                        name: modelData.symbol
                                        color: Tokens.ink2
                                    }
                                    Text {
                                        text: modelData.title
                                        textFormat: Text.PlainText
                                        font: Typography.sized(13, Font.DemiBold)
                                        color: Tokens.ink2
                                    }
                                }
                                Text {
                                    objectName: "tileValue"
                                    text: modelData.value
                                    textFormat: Text.PlainText
                                    font: Typography.statNumber
                                    color: Tokens.ink
                                }
                                Text {
                                    width: parent.width
                                    wrapMode: Text.Wrap
                                    text: modelData.caption
                                    textFormat: Text.PlainText
                                    font: Typography.caption
                                    color: Tokens.ink2
                                }
                                Column {
                                    visible: modelData.lines.length > 0
                                    topPadding: 4
                                    spacing: 3
                                    Repeater {
                                        model: modelData.lines
                                        Text {
                                            required property string modelData
                                            text: modelData
                                            textFormat: Text.PlainText
                                            font: Typography.caption
                                            color: Tokens.ink2
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                // Apps and rhythm: side by side when there is room, else stacked.
                Grid {
                    id: appsAndRhythm
                    width: parent.width
                    columns: page.wide ? 2 : 1
                    spacing: 16
                    readonly property real cell: page.wide ? (width - spacing) / 2 : width
                    Section {
                        objectName: "appsSection"
                        width: appsAndRhythm.cell
                        title: "Where you use Lumavert"
                        note: "by words"
                        Column {
                            width: parent.width
                            spacing: 8
                            Text {
                                visible: (page.view.apps || []).length === 0
                                text: "Dictate in any app to see where."
                                textFormat: Text.PlainText
                                font: Typography.sized(13, Font.Normal)
                                color: Tokens.ink3
                            }
                            Repeater {
                                model: page.view.apps || []
                                Row {
                                    required property var modelData
                                    objectName: "app_" + modelData.name
                                    width: parent.width
                                    spacing: 8
                                    AppIcon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        appId: modelData.bundleID
                                        name: modelData.name
                                        size: 18
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 110
                                        elide: Text.ElideRight
                                        text: modelData.name
                                        textFormat: Text.PlainText
                                        font: Typography.sized(13, Font.Normal)
                                        color: Tokens.ink
                                    }
                                    ShareBar {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: parent.width - 18 - 110 - 38 - 3 * 8
                                        fraction: modelData.fraction
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 38
                                        horizontalAlignment: Text.AlignRight
                                        text: modelData.percent
                                        textFormat: Text.PlainText
                                        font: Typography.smallNumber
                                        color: Tokens.ink2
                                    }
                                }
                            }
                        }
                    }
                    Section {
                        objectName: "rhythmSection"
                        width: appsAndRhythm.cell
                        title: "Your rhythm"
                        note: "last 6 months"
                        Column {
                            width: parent.width
                            spacing: 12
                            Row {
                                id: heatmap
                                objectName: "heatmap"
                                width: parent.width
                                spacing: 3
                                Accessible.role: Accessible.Graphic
                                Accessible.name: "Days you used Lumavert over the last six months"
                                readonly property var weeks: page.view.heatmap || []
                                readonly property real cell: weeks.length > 0
                                    ? (width - (weeks.length - 1) * 3) / weeks.length : 0
                                Repeater {
                                    model: heatmap.weeks
                                    Column {
                                        required property var modelData
                                        spacing: 3
                                        Repeater {
                                            model: parent.modelData
                                            Rectangle {
                                                required property var modelData
                                                width: heatmap.cell
                                                height: heatmap.cell
                                                radius: 2
                                                color: modelData < 0 ? "transparent" : Tokens.levelFill(modelData)
                                                Accessible.ignored: true
                                            }
                                        }
                                    }
                                }
                            }
                            Row {
                                spacing: 24
                                Repeater {
                                    model: page.view.figures || []
                                    Column {
                                        required property var modelData
                                        spacing: 2
                                        Text {
                                            text: modelData.value
                                            textFormat: Text.PlainText
                                            font: Typography.sized(18, Font.DemiBold)
                                            color: Tokens.ink
                                        }
                                        Text {
                                            text: modelData.label
                                            textFormat: Text.PlainText
                                            font: Typography.caption
                                            color: Tokens.ink2
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                // Languages and phrases, when either has something to show.
                Row {
                    objectName: "languagesAndPhrases"
                    visible: page.view.showLanguages === true || (page.view.phrases || []).length > 0
                    width: parent.width
                    spacing: 16
                    readonly property int shown: (page.view.showLanguages === true ? 1 : 0)
                        + ((page.view.phrases || []).length > 0 ? 1 : 0)
                    readonly property real cell: shown > 1 ? (width - spacing) / 2 : width
                    Section {
                        objectName: "languagesSection"
                        visible: page.view.showLanguages === true
                        width: parent.cell
                        title: "Your languages"
                        note: "by words dictated"
                        Column {
                            width: parent.width
                            spacing: 8
                            SegmentBar {
                                width: parent.width
                                height: 10
                                fractions: (page.view.languages || []).map(s => s.fraction)
                                colors: (page.view.languages || []).map(s => Tokens.aiColor(s.position, 1))
                            }
                            Legend { entries: page.view.languages || [] }
                        }
                    }
                    Section {
                        objectName: "phrasesSection"
                        visible: (page.view.phrases || []).length > 0
                        width: parent.cell
                        title: "Phrases you often fix"
                        note: "fixed for you"
                        Column {
                            width: parent.width
                            spacing: 7
                            Repeater {
                                model: page.view.phrases || []
                                Item {
                                    required property var modelData
                                    width: parent.width
                                    height: wrong.implicitHeight
                                    Row {
                                        spacing: 8
                                        Text {
                                            id: wrong
                                            text: modelData.wrong
                                            textFormat: Text.PlainText
                                            font.family: Typography.panelText.family
                                            font.pixelSize: 13
                                            font.strikeout: true
                                            color: Tokens.ink3
                                        }
                                        Icon {
                                            anchors.verticalCenter: parent.verticalCenter
                                            size: 10
                                            name: "arrow.right"
                                            color: Tokens.ink3
                                        }
                                        Text {
                                            text: modelData.right
                                            textFormat: Text.PlainText
                                            font: Typography.sized(13, Font.DemiBold)
                                            color: Tokens.ink
                                        }
                                    }
                                    Text {
                                        anchors.right: parent.right
                                        text: "\u00D7" + modelData.count
                                        textFormat: Text.PlainText
                                        font: Typography.sized(13, Font.Normal)
                                        color: Tokens.ink3
                                    }
                                }
                            }
                        }
                    }
                }

                Text {
                    objectName: "footer"
                    visible: text !== ""
                    text: page.view.footer || ""
                    textFormat: Text.PlainText
                    font: Typography.sized(13, Font.Normal)
                    color: Tokens.ink2
                }
            }
        }
    }

    Loader {
        id: sheetLoader
        anchors.fill: parent
        active: page.model && page.model.sheet !== null
        sourceComponent: InsightsShareSheet {
            parent: page
            model: page.model.sheet
            Component.onCompleted: open()
        }
    }

    // A titled card.
    component Section: CardBackground {
        id: section
        property string title
        property string note
        default property alias body: sectionBody.data
        height: sectionColumn.implicitHeight + 40
        padding: 20
        Column {
            id: sectionColumn
            width: parent.width
            spacing: 12
            Row {
                spacing: 6
                Text {
                    id: sectionTitle
                    text: section.title
                    textFormat: Text.PlainText
                    font: Typography.cardTitle
                    color: Tokens.ink
                }
                Text {
                    anchors.baseline: sectionTitle.baseline
                    text: section.note
                    textFormat: Text.PlainText
                    font: Typography.caption
                    color: Tokens.ink3
                }
            }
            Item {
                id: sectionBody
                width: parent.width
                height: childrenRect.height
            }
        }
    }

    // A share bar: a track, and over it the gradient fill from the leading edge.
    component ShareBar: Item {
        property real fraction: 0
        height: 8
        Rectangle { anchors.fill: parent; radius: 4; color: Tokens.group }
        SegmentBar {
            anchors.fill: parent
            spacing: 0
            minimum: 4
            capsules: true
            fractions: [parent.fraction]
            gradient: Tokens.aiColors
        }
    }

    // Circles and texts under a segment bar.
    component Legend: Row {
        property var entries: []
        spacing: 16
        Repeater {
            model: parent.entries
            Row {
                required property var modelData
                spacing: 6
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8
                    height: 8
                    radius: 4
                    color: Tokens.aiColor(modelData.position, 1)
                }
                Text {
                    text: modelData.legend
                    textFormat: Text.PlainText
                    font: Typography.caption
                    color: Tokens.ink2
                }
            }
        }
    }
}
