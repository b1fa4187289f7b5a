// Every Qt Widgets header starts by including this one. Libraries that must stay free of widgets put this
// folder first on their include path (tolvar_forbid_widgets), so a widgets header, however it is named, stops
// the build there.
#error "this library must not use Qt Widgets"
