/*
 * Fires OnCreate and OnDestroy at most once each; OnDestroy fires only after OnCreate.
 */
#include "TDataModule.h"

void TDataModule::AfterConstruction() {
    if (created_) return;
    created_ = true;
    if (OnCreate) OnCreate(this);
}

void TDataModule::BeforeDestruction() {
    if (destroyed_ || !created_) return;
    destroyed_ = true;
    if (OnDestroy) OnDestroy(this);
}
