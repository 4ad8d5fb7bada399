import QtQuick
import Lumavert.Shell

MainView {
    width: 1000
    height: 700
    model: mainModel
    statusCard: statusModel
}
