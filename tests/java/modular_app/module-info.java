module vaxo.app {
    requires vaxo.api.wrapper;
}
