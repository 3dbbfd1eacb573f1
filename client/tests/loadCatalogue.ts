// Every test file starts with the French catalogue loaded, as the app does once
// the language store has read a French choice; a test that needs another
// language switches to it (and so loads it) itself.
import { changeCatalogueLanguage } from '@/core/i18n/i18n';

await changeCatalogueLanguage('fr');
