import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { loadMapsSearchBase } from '@/core/maps/mapsSearchBase';
import { openMaps } from '@/core/maps/openMaps';
import { Button } from '@/core/ui/Button';
import { Icon } from '@/core/ui/Icon';

/** The academy address a class names, as the class page shows it. */
export interface ClassLocation {
  name: string;
  formattedAddress: string;
  description: string;
}

const text = (value: unknown): string => (typeof value === 'string' ? value.trim() : '');

/** The class's `address` object, or null when it names none. */
export function locationOf(address: unknown): ClassLocation | null {
  if (typeof address !== 'object' || address === null) return null;
  const fields = address as Record<string, unknown>;
  const location = { name: text(fields.name), formattedAddress: text(fields.formatted_address), description: text(fields.description) };
  return location.name === '' && location.formattedAddress === '' ? null : location;
}

/** Where the class meets, and the way there in maps. */
export function LocationCard({ location }: { location: ClassLocation }) {
  const { t } = useTranslation();
  // Read before the click, so that the maps page opens within the click itself.
  useEffect(() => {
    void loadMapsSearchBase();
  }, []);
  return (
    <section className="cp-card" data-testid="class-page-location">
      <div className="cp-card__head">
        <h2 className="cp-location__name">
          <Icon name="location-outline" size={18} /> {location.name || location.formattedAddress}
        </h2>
        <Button variant="outline" size="small" icon="navigate-outline" onClick={() => void openMaps(location.formattedAddress)} data-testid="class-page-directions">
          {t('classes:courseModal.location.directions')}
        </Button>
      </div>
      {location.name !== '' && location.formattedAddress !== '' && <p className="cp-line" data-testid="class-page-formatted-address">{location.formattedAddress}</p>}
      {location.description !== '' && <p className="tr-muted">{location.description}</p>}
    </section>
  );
}
