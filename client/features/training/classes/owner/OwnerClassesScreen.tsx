import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { useLayoutMode } from '@/core/layout/layoutMode';
import { useFoldSidebarForTable } from '@/core/layout/sidebarState';
import { Button } from '@/core/ui/Button';
import { Icon } from '@/core/ui/Icon';
import { useAcademyZone } from '@/features/training/classes/owner/academyZone';
import type { ProductRules } from '@/features/training/classes/owner/productLinks';
import { RuleCard } from '@/features/training/classes/owner/RuleCard';
import { sortRuleCards, type RuleCardOrder } from '@/features/training/classes/owner/ruleOrder';
import { RulesTable } from '@/features/training/classes/owner/RulesTable';
import { useOwnerRules } from '@/features/training/classes/owner/useOwnerRules';
import { useRuleDeletion } from '@/features/training/classes/owner/useRuleDeletion';
import { OwnerScreenHeader } from '@/features/training/classes/owner/OwnerScreenHeader';
import '@/features/training/components/training.css';
import './ownerClasses.css';

/**
 * The academy's products name the rules they include. The service has no
 * product list yet, so every rule counts none; the count follows the products
 * once they are read here.
 */
const PRODUCTS: readonly ProductRules[] = [];

/** The rule list: cards on narrow and medium windows, the sortable table on desktop. */
export function OwnerClassesScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const desktop = useLayoutMode() === 'desktop';
  useFoldSidebarForTable(desktop);
  const zone = useAcademyZone();
  const { academyId, rules, members, isLoading } = useOwnerRules();
  const remove = useRuleDeletion(academyId);
  const [order, setOrder] = useState<RuleCardOrder>('weekday');

  return (
    <div className="tr-screen" data-testid="owner-classes">
      <OwnerScreenHeader title={t('owner:menu.classes.title')}>
        <div className="tr-row oc-header__actions">
          {!desktop && (
            <Button
              variant="outline"
              icon={order === 'weekday' ? 'calendar-outline' : 'text-outline'}
              onClick={() => setOrder(order === 'weekday' ? 'alphabetical' : 'weekday')}
              data-testid="rules-order"
            >
              {order === 'weekday' ? t('owner:classes.order.weekday') : t('owner:classes.order.alphabetical')}
            </Button>
          )}
          <Button icon="add" onClick={() => navigate('/class-form')} data-testid="rules-new">
            {t('owner:classes.newButton')}
          </Button>
        </div>
      </OwnerScreenHeader>
      <nav className="oc-links">
        <button type="button" className="oc-link" onClick={() => navigate('/owner/classes/created-classes')} data-testid="owner-classes-created">
          <Icon name="albums-outline" size={18} />
          {t('owner:createdClasses.title')}
          <Icon name="chevron-forward" size={16} />
        </button>
        <button type="button" className="oc-link" onClick={() => navigate('/owner/classes/recurrence-rules')} data-testid="owner-classes-rules">
          <Icon name="list-outline" size={18} />
          {t('owner:recurrenceRules.title')}
          <Icon name="chevron-forward" size={16} />
        </button>
      </nav>
      {isLoading ? (
        Array.from({ length: 4 }, (_, index) => <div key={index} className="tr-skeleton" aria-hidden="true" />)
      ) : rules.length === 0 ? (
        <div className="oc-empty" data-testid="rules-empty">
          <Icon name="calendar-outline" size={48} color="var(--color-primary)" />
          <h2>{t('owner:classes.empty.title')}</h2>
          <p className="tr-muted">{t('owner:classes.empty.description')}</p>
        </div>
      ) : desktop ? (
        <RulesTable rules={sortRuleCards(rules, 'weekday', zone)} zone={zone} onDelete={(rule) => void remove(rule)} />
      ) : (
        <div className="oc-grid">
          {sortRuleCards(rules, order, zone).map((rule) => (
            <RuleCard key={rule.id} rule={rule} zone={zone} members={members} products={PRODUCTS} onDelete={(target) => void remove(target)} />
          ))}
        </div>
      )}
    </div>
  );
}
