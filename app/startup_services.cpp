/*
 * Awake does two separate jobs. Analytics and the keeping of this object happen only while
 * Instance is empty, whereas the social network is handled on every Awake: activated at once if it
 * is already initialized, otherwise initialized with callbacks.
 */
#include "app/startup_services.h"

namespace hs {

HS_COMPONENT(StartupServices) {}

void StartupServices::Awake() {
    Services& services = world().services;
    if (!Instance) {
        Instance = this;
        services.analytics->Initialize();
        world().DontDestroyOnLoad(&gameObject());
    }

    if (services.social->IsInitialized()) {
        services.social->ActivateApp();
        return;
    }
    // The service may answer later; by then this component may be gone.
    Ref<StartupServices> self = this;
    services.social->Init(
        [self] {
            if (self) self->OnSocialInitialized();
        },
        [self](bool isGameShown) {
            if (self) self->OnSocialHide(isGameShown);
        });
}

void StartupServices::OnSocialInitialized() {
    ISocialNetwork& social = *world().services.social;
    // The callback alone is not taken as success; the service is asked for its state before it is
    // activated.
    if (social.IsInitialized()) {
        social.ActivateApp();
        world().log().Info("Social network initialized");
    } else {
        world().log().Warning("Failed to initialize the social network");
    }
}

void StartupServices::OnSocialHide(bool) {}

}  // namespace hs
