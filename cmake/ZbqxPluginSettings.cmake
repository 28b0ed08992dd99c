# The framework's plug-in settings every client of the product shares (the AAX library and the
# LV2, VST3 and app builds): its identity and what kind of plug-in it is. Each client adds its
# own format switches and the settings only its format reads.
set(ZBQX_PLUGIN_SETTINGS
    JucePlugin_Build_VST=0
    JucePlugin_Build_AU=0
    JucePlugin_Build_AUv3=0
    JucePlugin_Build_Unity=0
    JucePlugin_Name="Zemplar Brosna QX"
    JucePlugin_Desc="Brosna QX"
    JucePlugin_Manufacturer="Tovrik"
    JucePlugin_ManufacturerCode=0x54564b5f
    JucePlugin_PluginCode=0x54425158
    JucePlugin_VersionCode=0x10000
    JucePlugin_VersionString="1.0.0"
    JucePlugin_IsSynth=0
    JucePlugin_WantsMidiInput=0
    JucePlugin_ProducesMidiOutput=0
    JucePlugin_IsMidiEffect=0
    JucePlugin_EditorRequiresKeyboardFocus=0
    JucePlugin_Enable_ARA=0)
