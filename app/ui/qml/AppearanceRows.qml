import QtQuick
import QtQuick.Controls.Basic as Controls
import QtQuick.Templates as T
import Lumavert.Ui

// The settings rows that choose the theme: the pill's look, the palette and light or dark.
// Every choice takes effect at once through the theme store.
Column {
    id: rows

    spacing: 0
    width: parent ? parent.width : implicitWidth

    component Header: Column {
        property string title
        property string subtitle

        width: parent ? parent.width : implicitWidth
        spacing: 2

        Text {
            text: parent.title
            textFormat: Text.PlainText
            font: Typography.body
            color: Tokens.ink
        }
        Text {
            width: parent.width
            text: parent.subtitle
            textFormat: Text.PlainText
            font: Typography.caption
            color: Tokens.ink2
            wrapMode: Text.Wrap
        }
    }

    component Divider: Item {
        width: rows.width
        height: 0.5

        Rectangle {
            x: 16
            width: parent.width - 16
            height: 0.5
            color: Tokens.hairline
        }
    }

    component PillStyleTile: T.AbstractButton {
        id: tile
        Keys.onReturnPressed: tile.clicked()
        Keys.onEnterPressed: tile.clicked()
        FocusMark {}

        property string pillStyle
        property bool selected
        readonly property string displayName: pillStyle.charAt(0).toUpperCase() + pillStyle.slice(1)

        implicitWidth: column.implicitWidth
        implicitHeight: column.implicitHeight
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Lumavert bar style %1").arg(displayName)
        Accessible.selected: selected

        Column {
            id: column
            spacing: 8

            Item {
                width: 84 + 6
                height: 50 + 6

                Rectangle {
                    objectName: "tileFace"
                    x: 3
                    y: 3
                    width: 84
                    height: 50
                    radius: 12
                    color: Tokens.group
                    border.width: tile.selected ? 2 : 0
                    border.color: Tokens.primary
                }
                MiniStyledPillCanvas {
                    x: 3
                    y: 3
                    width: 84
                    height: 50
                    pillStyle: tile.pillStyle
                    surfaceColor: Tokens.surface
                    primaryColor: Tokens.primary
                    inkColor: Tokens.ink
                    ink3Color: Tokens.ink3
                    Accessible.ignored: true
                }
                Rectangle {
                    objectName: "tileHalo"
                    anchors.fill: parent
                    radius: 17
                    color: "transparent"
                    visible: tile.selected
                    border.width: 3
                    border.color: Tokens.alpha(Tokens.primary, 0.25)
                }
            }
            Text {
                objectName: "tileName"
                anchors.horizontalCenter: parent.horizontalCenter
                text: tile.displayName
                textFormat: Text.PlainText
                font: tile.selected ? Typography.bodyStrong : Typography.body
                color: Tokens.ink
            }
        }
    }

    component PaletteSwatch: T.AbstractButton {
        id: swatch
        Keys.onReturnPressed: swatch.clicked()
        Keys.onEnterPressed: swatch.clicked()
        FocusMark {}

        property string palette
        property bool selected
        readonly property bool dark: Tokens.dark
        readonly property string displayName: palette.charAt(0).toUpperCase() + palette.slice(1)

        implicitWidth: 64
        implicitHeight: column.implicitHeight
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("%1 colour").arg(displayName)
        Accessible.selected: selected

        Column {
            id: column
            width: 64
            spacing: 6

            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 52
                height: 52

                SplitCircle {
                    objectName: "split"
                    anchors.centerIn: parent
                    width: 44
                    height: 44
                    topColor: Tokens.paletteRole(swatch.palette, "primary", swatch.dark)
                    leftColor: Tokens.paletteRole(swatch.palette, "secondaryContainer", swatch.dark)
                    rightColor: Tokens.paletteRole(swatch.palette, "tertiaryContainer", swatch.dark)
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    radius: 10
                    visible: swatch.selected
                    color: Tokens.paletteRole(swatch.palette, "primaryContainer", swatch.dark)

                    Icon {
                        anchors.centerIn: parent
                        name: "checkmark"
                        size: 10
                        color: Tokens.paletteRole(swatch.palette, "onPrimaryContainer", swatch.dark)
                    }
                }
                Rectangle {
                    objectName: "swatchRing"
                    anchors.fill: parent
                    radius: width / 2
                    color: "transparent"
                    visible: swatch.selected
                    border.width: 2
                    border.color: Tokens.paletteRole(swatch.palette, "primary", swatch.dark)
                }
            }
            Text {
                objectName: "swatchName"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: swatch.displayName
                textFormat: Text.PlainText
                font: Typography.sized(12, swatch.selected ? Font.DemiBold : Font.Normal)
                color: Tokens.ink
                elide: Text.ElideRight
            }
        }
    }

    Item {
        width: rows.width
        height: pillSection.height + 24

        Column {
            id: pillSection
            x: 16
            y: 12
            width: parent.width - 32
            spacing: 12

            Header {
                title: qsTr("Lumavert bar")
                subtitle: qsTr("How it looks while it listens.")
            }
            Row {
                spacing: 16

                Repeater {
                    model: ["soft", "color", "quiet"]

                    PillStyleTile {
                        required property string modelData
                        objectName: "tile_" + modelData
                        pillStyle: modelData
                        selected: Theme.pillStyle === modelData
                        onClicked: {
                            AppearanceRowsMarker.markPending()
                            Theme.choosePillStyle(modelData)
                        }
                    }
                }
            }
        }
    }
    Divider {}
    Item {
        width: rows.width
        height: paletteSection.height + 24

        Column {
            id: paletteSection
            x: 16
            y: 12
            width: parent.width - 32
            spacing: 12

            Header {
                title: qsTr("Color")
                subtitle: qsTr("System follows your computer.")
            }
            Grid {
                columns: 5
                columnSpacing: 12
                rowSpacing: 12

                Repeater {
                    model: ["system", "lumavert", "sky", "teal", "sage", "lavender", "pink",
                        "cosmic", "midnight", "graphite"]

                    PaletteSwatch {
                        required property string modelData
                        objectName: "swatch_" + modelData
                        palette: modelData
                        selected: Theme.palette === modelData
                        onClicked: {
                            AppearanceRowsMarker.markPending()
                            Theme.choosePalette(modelData)
                        }
                    }
                }
            }
        }
    }
    Divider {}
    Item {
        width: rows.width
        height: appearanceRow.height + 24

        Row {
            id: appearanceRow
            x: 16
            y: 12
            width: parent.width - 32
            spacing: 16

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                name: "moon"
                size: 15
                color: Tokens.ink2
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: appearanceRow.width - 20 - picker.width - 2 * appearanceRow.spacing
                text: qsTr("Dark theme")
                textFormat: Text.PlainText
                font: Typography.body
                color: Tokens.ink
            }
            Controls.ComboBox {
                id: picker
                FocusMark {}
                objectName: "appearancePicker"
                anchors.verticalCenter: parent.verticalCenter
                readonly property var modes: ["system", "light", "dark"]
                model: [qsTr("System default"), qsTr("Light"), qsTr("Dark")]
                currentIndex: modes.indexOf(Theme.appearance)
                font: Typography.body
                implicitWidth: 150
                Accessible.name: qsTr("Dark theme")
                Accessible.onPressAction: popup.open()
                leftPadding: 12
                rightPadding: 30
                background: Rectangle {
                    implicitHeight: 28
                    radius: 8
                    color: picker.pressed ? Tokens.selection : picker.hovered ? Tokens.group : Tokens.surface
                    border.width: 1
                    border.color: Tokens.hairline
                }
                contentItem: Text {
                    text: picker.displayText
                    textFormat: Text.PlainText
                    font: picker.font
                    color: Tokens.ink
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                indicator: Icon {
                    x: picker.width - width - 10
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.up.chevron.down"
                    size: 12
                    color: Tokens.ink2
                }
                popup: PickerList {
                    picker: picker
                    texts: picker.model
                }
                onActivated: function(index) {
                    AppearanceRowsMarker.markPending()
                    Theme.chooseAppearance(modes[index])
                }
            }
        }
    }
}
